/*
 * Times a pose detection from its announcement to the end of the engine frame. The detection event
 * starts the profile's timer and a coroutine, which stops the timer at end of frame and writes the
 * status text. OnStarted subscribes and OnDestroyed unsubscribes, so detectionManager has to be
 * set before the start.
 */
#include "bodytracking/detection/PipelineStatusReporter.h"

#include <fmt/format.h>

#include "bodytracking/frames/ProfilerUtil.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"

namespace Lumo {

PipelineStatusReporter::PipelineStatusReporter()
    : poseToFrameProfile(&ProfilerUtil::GetProfile(kPose2Frame)),
      cameraToPoseProfile(&ProfilerUtil::GetProfile(ProfilerUtil::kCamera2Pose)) {}

void PipelineStatusReporter::OnStarted() {
    if (detectionManager) {
        subscribedManager_ = detectionManager;
        handle_ = detectionManager->capturePoseDetection.Add(
            [this](const std::shared_ptr<PoseDetection>& detection) { OnCapturePoseDetection(detection); }, this);
    }
    runtimeStatusBar = RuntimeStatusBar::instance;
}

void PipelineStatusReporter::OnDestroyed() {
    // Unsubscribes from the manager used at start, even if detectionManager has been changed
    // since.
    if (CvDetectionManager* manager = subscribedManager_.get()) manager->capturePoseDetection.Remove(handle_);
    subscribedManager_.reset();
}

void PipelineStatusReporter::OnCapturePoseDetection(const std::shared_ptr<PoseDetection>&) {
    // A second detection within the same frame does not restart the timer; the first one's
    // measurement goes on.
    if (poseToFrameProfile->isRunning()) {
        engine::LogInfo(kTimerRunningMessage);
        return;
    }
    poseToFrameProfile->StartTimer();
    StopPoseToFrameAtEndOfFrame().Forget("PipelineStatusReporter");
}

engine::Task<> PipelineStatusReporter::StopPoseToFrameAtEndOfFrame() {
    Profile* profile = poseToFrameProfile;
    try {
        co_await engine::WaitForEndOfFrame(destroyCancellationToken());
    } catch (const engine::OperationCanceledException&) {
        // The profile is process-wide: a timer left running would block every later measurement.
        profile->StopTimer();
        throw;
    }
    profile->StopTimer();
    if (runtimeStatusBar) runtimeStatusBar->pipelineStatus = PipelineStatusText();
}

std::string PipelineStatusReporter::PipelineStatusText() const {
    return fmt::format("C2P: {0:.0f} ms P2F: {1:.0f} ms", cameraToPoseProfile->timeElapsed(), poseToFrameProfile->timeElapsed());
}

}  // namespace Lumo
