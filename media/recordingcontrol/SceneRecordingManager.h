#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "media/recording/AspectRatioUtils.h"
#include "media/recording/RecordingConfig.h"
#include "media/recording/SceneRecorder.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

namespace Fizzmoor::Common {

// The scene component through which a scene records its game view and sound into a session video.
// It owns at most one scene recorder, made on the first start after creation or after
// UnsetSceneRecorder, starts it when recording is on and content cameras are known, pauses and
// resumes it for match highlights, and stops it into the session file of a local id.
//
// Idle (no recorder) -> start -> recording (recorder made once) <-> paused -> stop -> idle with
// the recorder kept -> UnsetSceneRecorder -> idle without recorder. isRecording is set as soon as
// a start passes its checks, before the recorder exists. The operations are virtual so that tests
// of the game cores can watch the calls. Main thread.
class SceneRecordingManager : public engine::Component {
public:
    using RecordingConfig = SceneRecordingManagerRecordingConfig;

    static constexpr int64_t recorderExpiryTime = 180000000000;
    static constexpr int64_t recorderSpawnInterval = 90000000000;
    static constexpr const char* kNoContentCameraError =
        "At least one content camera must be provided for SceneRecordingManager to work.";
    static constexpr const char* kResumeBeforeStartError =
        "Recording hasn't started yet. Call StartRecordingIfNeeded to start recording first";

    // Master switch, and its switch for runs inside the engine's editor.
    bool enableScreenRecording = true;
    bool enableScreenRecordingInPlayMode = true;
    // Hand the recorder the largest 64-bit value for both limits: the whole session in one file.
    bool allowUnlimitedVideoDuration = false;
    AspectRatioUtils::AspectRatio videoAspectRatio = AspectRatioUtils::AspectRatio::SixteenToNine;
    // Also part of the file name.
    SceneRecorder::Quality recordingQuality = SceneRecorder::Quality::P720;
    SceneRecorder::AudioInputType audioInputType = SceneRecorder::AudioInputType::CameraAudioListener;
    // Used with AudioSource input; stopped by UnsetSceneRecorder.
    engine::Ref<engine::AudioSource> recordingAudioSource;
    // Frames skipped between recorded frames.
    int32_t skipFrame = 2;

    // Recording is switched on for this component.
    virtual bool isRecordingEnabled() const;
    // A recording was started and not yet stopped.
    virtual bool isRecording() const { return isRecording_; }
    // The recorder, once made; none before the first start and after UnsetSceneRecorder.
    const std::shared_ptr<SceneRecorder>& sceneRecorder() const { return sceneRecorder_; }
    const std::vector<engine::Ref<engine::Camera>>& contentCameras() const { return contentCameras_; }
    // The current or last recording failed (its recorder could not be made, its pictures stopped
    // reaching the file, or its save failed): the session has no video.
    virtual bool recordingFailed() const;
    // A recording runs and has reached its file: its recorder exists, has not failed and has
    // committed at least one picture.
    virtual bool recordingHasVideo() const;
    // Pictures dropped because encoding was behind, in the current or last recording.
    virtual int64_t droppedFrames() const;

    virtual void SetContentCameras(const std::vector<engine::Ref<engine::Camera>>& cameras);
    // Fire-and-forget start; nothing when disabled or already recording.
    virtual void StartRecordingIfNeeded(RecordingConfig config);
    // Stops into SessionFileManager's video file of `videoPath` (a session local id) in
    // `targetLocation`. Completes at once when nothing records; never fails: a failed save is
    // logged and reported to analytics. With shouldUpload and the Upload location the upload scan
    // starts afterwards, after a failed save as well.
    virtual engine::Task<void> StopRecordingIfNeeded(std::string videoPath, SessionFileManager::Location targetLocation,
                                                     bool shouldUpload);
    virtual void PauseRecording();
    virtual void PauseAudioRecording();
    virtual void ResumeRecording();
    // Drops the recorder (the next start makes a new one), clears the content cameras and stops
    // recordingAudioSource.
    virtual void UnsetSceneRecorder();

private:
    engine::Task<void> StartRecording(RecordingConfig config);

    bool isRecording_ = false;
    std::shared_ptr<SceneRecorder> sceneRecorder_;
    std::vector<engine::Ref<engine::Camera>> contentCameras_;
    bool failed_ = false;
    int64_t lastDroppedFrames_ = 0;
};

}  // namespace Fizzmoor::Common
