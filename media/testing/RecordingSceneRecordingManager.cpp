/*
 * Imitates scene recording with a few flags and lists. Each override here logs its name in `calls`
 * before it checks the state, so ignored requests appear there too, while `starts` and `stops`
 * hold just those that took effect. A stop clears the recording flag before its first wait, so
 * callers see it as stopped while it is still finishing.
 */
#include "media/testing/RecordingSceneRecordingManager.h"

#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"

#include <stdexcept>

namespace Fizzmoor::Common {

void RecordingSceneRecordingManager::SetContentCameras(const std::vector<engine::Ref<engine::Camera>>& cameras) {
    calls.push_back("SetCameras");
    SceneRecordingManager::SetContentCameras(cameras);
}

void RecordingSceneRecordingManager::StartRecordingIfNeeded(RecordingConfig config) {
    calls.push_back("Start");
    if (!isRecordingEnabled() || recording_) return;
    starts.push_back(config);
    recording_ = true;
    hasRecorder = true;
    paused = false;
}

engine::Task<void> RecordingSceneRecordingManager::StopRecordingIfNeeded(std::string videoPath,
                                                                        SessionFileManager::Location targetLocation,
                                                                        bool shouldUpload) {
    calls.push_back("Stop");
    if (!isRecordingEnabled() || !recording_ || !hasRecorder) co_return;
    recording_ = false;
    paused = false;
    // Built before the waits, so it reflects the quality and folder at the time of the call.
    std::string filePath = SessionFileManager::GetLocalSessionVideoPath(videoPath, recordingQuality, targetLocation);
    engine::CancellationToken token = destroyCancellationToken();
    for (int i = 0; i < stopFrames; ++i) co_await engine::NextFrame(token);
    // Thrown before the entry is added, so a failed stop leaves nothing in `stops`.
    if (!stopError.empty()) throw std::runtime_error(stopError);
    stops.push_back({std::move(videoPath), targetLocation, shouldUpload, std::move(filePath)});
}

void RecordingSceneRecordingManager::PauseRecording() {
    calls.push_back("Pause");
    if (recording_ && hasRecorder) paused = true;
}

void RecordingSceneRecordingManager::PauseAudioRecording() { calls.push_back("PauseAudio"); }

void RecordingSceneRecordingManager::ResumeRecording() {
    calls.push_back("Resume");
    if (recording_) paused = false;
}

// Stop and Pause check `hasRecorder`, so after this they are logged but change nothing until a
// start takes effect again.
void RecordingSceneRecordingManager::UnsetSceneRecorder() {
    calls.push_back("Unset");
    hasRecorder = false;
    SceneRecordingManager::UnsetSceneRecorder();
}

}  // namespace Fizzmoor::Common
