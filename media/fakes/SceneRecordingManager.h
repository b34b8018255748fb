#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "media/fakes/SceneRecorder.h"
#include "media/fakes/SessionFileManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

namespace Fizzmoor::Common {

// The scene component that records a scene's game view and sound into a session video: start,
// pause and resume for match highlights, stop into the session file of a local id. This is the
// control surface the game cores drive; the recorder behind it is the media subsystem's. Main
// thread.
class SceneRecordingManager : public engine::Component {
public:
    struct RecordingConfig {
        enum class RecordingMode : int32_t { Realtime = 0, FixedTime = 1 };
        RecordingMode recordingMode = RecordingMode::Realtime;
        int32_t frameRate = 30;
        bool operator==(const RecordingConfig&) const = default;
    };

    // Also part of the file name.
    SceneRecorder::Quality recordingQuality = SceneRecorder::Quality::P720;
    SceneRecorder::AudioInputType audioInputType = SceneRecorder::AudioInputType::CameraAudioListener;
    // Used with AudioSource input; stopped by UnsetSceneRecorder.
    engine::Ref<engine::AudioSource> recordingAudioSource;
    // Frames skipped between recorded frames.
    int32_t skipFrame = 2;
    // Master switch.
    bool enableScreenRecording = true;

    // Whether this scene records at all.
    virtual bool isRecordingEnabled() const { return enableScreenRecording; }
    // A recording was started and not yet stopped.
    virtual bool isRecording() const = 0;

    virtual void SetContentCameras(const std::vector<engine::Ref<engine::Camera>>& cameras) = 0;
    // Fire-and-forget start; nothing when disabled or already recording.
    virtual void StartRecordingIfNeeded(RecordingConfig config) = 0;
    // Stops into SessionFileManager's video file of `videoPath` (a session local id) in
    // `targetLocation`. Completes at once when nothing records; never fails (a failed save is
    // logged by the recorder side).
    virtual engine::Task<void> StopRecordingIfNeeded(std::string videoPath, SessionFileManager::Location targetLocation,
                                                     bool shouldUpload) = 0;
    virtual void PauseRecording() = 0;
    virtual void PauseAudioRecording() = 0;
    virtual void ResumeRecording() = 0;
    // Drops the recorder (the next start makes a new one) and clears the content cameras.
    virtual void UnsetSceneRecorder() = 0;
};

}  // namespace Fizzmoor::Common
