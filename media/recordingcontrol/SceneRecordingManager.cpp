/*
 * Keeps one SceneRecorder for its callers and turns their commands into its life: cameras are set
 * first, a start creates the recorder asynchronously, and a stop saves the file and reports the
 * outcome. isRecording_ is raised before the recorder exists, so the commands in between have to
 * cope with an empty sceneRecorder_. The recorder stays after a stop until UnsetSceneRecorder
 * drops it. A failure is held in failed_ until the next start.
 */
#include "media/recordingcontrol/SceneRecordingManager.h"

#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/logging/Logger.h"
#include "media/recording/RollingMP4Recorder.h"
#include "platform/recording/CameraInput.h"

#include <fmt/format.h>

#include <limits>

namespace Fizzmoor::Common {

// In the editor both switches must be on; elsewhere the first one decides alone.
bool SceneRecordingManager::isRecordingEnabled() const {
    return enableScreenRecording && (!PlatformUtils::isEditor || enableScreenRecordingInPlayMode);
}

bool SceneRecordingManager::recordingFailed() const {
    if (failed_) return true;
    // The camera input can fail in the middle of a recording without anyone setting failed_, so it
    // is asked directly.
    if (sceneRecorder_ && sceneRecorder_->cameraInput && sceneRecorder_->cameraInput->failed()) return true;
    return false;
}

// Stays false after a start until the first frame has been committed.
bool SceneRecordingManager::recordingHasVideo() const {
    return isRecording_ && sceneRecorder_ && sceneRecorder_->recorder && !recordingFailed() &&
           sceneRecorder_->recorder->committedFrames() > 0;
}

// A live count while there is a recorder, and afterwards the last one saved.
int64_t SceneRecordingManager::droppedFrames() const {
    return sceneRecorder_ ? sceneRecorder_->droppedFrames() : lastDroppedFrames_;
}

// Changes only the stored list. A running recorder gets it with the next ResumeRecording.
void SceneRecordingManager::SetContentCameras(const std::vector<engine::Ref<engine::Camera>>& cameras) {
    contentCameras_ = cameras;
}

void SceneRecordingManager::StartRecordingIfNeeded(RecordingConfig config) {
    if (!isRecordingEnabled() || isRecording_) return;
    if (contentCameras_.empty()) {
        engine::LogError(kNoContentCameraError);
        return;
    }
    // Raised before the coroutine begins, so a second call during the creation returns at the
    // check above.
    isRecording_ = true;
    failed_ = false;
    StartRecording(config).Forget("SceneRecordingManager.StartRecordingIfNeeded");
}

engine::Task<void> SceneRecordingManager::StartRecording(RecordingConfig config) {
    // Fetched before the wait, so that the check after it need not ask a component that may have
    // been destroyed meanwhile.
    engine::CancellationToken token = destroyCancellationToken();
    if (!sceneRecorder_) {
        // The largest value stands for no limit, in both the expiry time and the spawn interval.
        const int64_t expiry = allowUnlimitedVideoDuration ? std::numeric_limits<int64_t>::max() : recorderExpiryTime;
        const int64_t spawn = allowUnlimitedVideoDuration ? std::numeric_limits<int64_t>::max() : recorderSpawnInterval;
        std::shared_ptr<SceneRecorder> recorder;
        try {
            recorder = co_await SceneRecorder::CreateAsync(recordingQuality, contentCameras_, videoAspectRatio,
                                                           audioInputType, recordingAudioSource, skipFrame, config,
                                                           expiry, spawn);
        } catch (...) {
            failed_ = true;
            throw;
        }
        if (token.IsCancellationRequested()) co_return;
        sceneRecorder_ = std::move(recorder);
    }
    sceneRecorder_->StartRecording();
}

engine::Task<void> SceneRecordingManager::StopRecordingIfNeeded(std::string videoPath,
                                                               SessionFileManager::Location targetLocation,
                                                               bool shouldUpload) {
    if (!isRecordingEnabled() || !isRecording_ || !sceneRecorder_) co_return;
    // Cleared before the wait, so a second stop during the save returns at once.
    isRecording_ = false;
    // Kept for the stop: an unset during the stop must not end the recorder under it.
    std::shared_ptr<SceneRecorder> recorder = sceneRecorder_;
    // Read before the wait, because an unset during the stop would take the camera input's failure
    // with it.
    bool failedBefore = recordingFailed();
    std::string message;
    try {
        std::string target = SessionFileManager::GetLocalSessionVideoPath(videoPath, recordingQuality, targetLocation);
        co_await recorder->StopRecordingAsync(target);
    } catch (const engine::OperationCanceledException&) {
        // Cancellation is not a failed save, so it skips the log and the analytics.
        throw;
    } catch (const std::exception& error) {
        // Copied out because a handler may not contain co_await, which the report below needs.
        message = error.what();
    }
    lastDroppedFrames_ = recorder->droppedFrames();
    if (lastDroppedFrames_ > 0) {
        engine::LogWarning(fmt::format("SceneRecordingManager: {} recorded frames were dropped", lastDroppedFrames_));
    }
    if (!message.empty()) {
        failed_ = true;
        Logger::LogError(message);
        co_await engine::SwitchToMainThread();
        AnalyticsManager::shared().FailedToSaveRecording(videoPath, message);
    } else if (failedBefore) {
        // Keeps a camera failure visible to recordingFailed once the recorder is gone, even though
        // the file was saved.
        failed_ = true;
    }
    // Also after a failed save: the folder may hold earlier sessions' files.
    if (shouldUpload && targetLocation == SessionFileManager::Location::Upload) {
        co_await engine::SwitchToMainThread();
        SessionFileManager::instance().ScanUploadDirectoryAndUpload().Forget("SessionFileManager.ScanUploadDirectoryAndUpload");
    }
}

void SceneRecordingManager::PauseRecording() {
    if (isRecording_ && sceneRecorder_) sceneRecorder_->PauseRecording();
}

void SceneRecordingManager::PauseAudioRecording() {
    if (isRecording_ && sceneRecorder_) sceneRecorder_->PauseAudioRecording();
}

void SceneRecordingManager::ResumeRecording() {
    if (!isRecording_) {
        engine::LogError(kResumeBeforeStartError);
        return;
    }
    // A start still waiting for its recorder resumes nothing; the recorder starts on its own.
    if (sceneRecorder_) sceneRecorder_->ResumeRecording(contentCameras_);
}

void SceneRecordingManager::UnsetSceneRecorder() {
    contentCameras_.clear();
    // Saved before the reset, after which droppedFrames has no recorder left to ask.
    if (sceneRecorder_) lastDroppedFrames_ = sceneRecorder_->droppedFrames();
    sceneRecorder_.reset();
    if (engine::AudioSource* source = recordingAudioSource.get()) source->Stop();
}

}  // namespace Fizzmoor::Common
