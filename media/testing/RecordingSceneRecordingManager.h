#pragma once

#include "media/recordingcontrol/SceneRecordingManager.h"

#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A scene recording control for tests: records nothing to disk, keeps every call in order and
// follows the recording state (idle, recording, paused; recorder kept until unset). The content
// cameras are the base's.
class RecordingSceneRecordingManager : public SceneRecordingManager {
public:
    struct Stop {
        std::string videoPath;
        SessionFileManager::Location targetLocation;
        bool shouldUpload;
        // The file the stop would write.
        std::string filePath;
    };

    // Scripted: engine frames a stop takes before it completes (0: at once).
    int stopFrames = 0;
    // Scripted: a stop fails with this message after its frames, breaking the contract, to test
    // that callers survive it; empty for none.
    std::string stopError;

    // Every call by name: "Start", "Stop", "Pause", "PauseAudio", "Resume", "Unset", "SetCameras".
    std::vector<std::string> calls;
    std::vector<RecordingConfig> starts;
    std::vector<Stop> stops;
    bool hasRecorder = false;
    bool paused = false;

    bool isRecording() const override { return recording_; }
    bool recordingFailed() const override { return false; }
    bool recordingHasVideo() const override { return recording_; }
    int64_t droppedFrames() const override { return 0; }
    void SetContentCameras(const std::vector<engine::Ref<engine::Camera>>& cameras) override;
    void StartRecordingIfNeeded(RecordingConfig config) override;
    engine::Task<void> StopRecordingIfNeeded(std::string videoPath, SessionFileManager::Location targetLocation,
                                             bool shouldUpload) override;
    void PauseRecording() override;
    void PauseAudioRecording() override;
    void ResumeRecording() override;
    void UnsetSceneRecorder() override;

private:
    bool recording_ = false;
};

}  // namespace Fizzmoor::Common
