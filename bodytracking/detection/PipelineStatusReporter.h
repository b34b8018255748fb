#pragma once

#include <memory>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/frames/Profile.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Lumo {

// Measures pose detection to the end of the engine frame that shows it ("Pose2Frame") and writes
// "C2P: {0:0} ms P2F: {1:0} ms" to the runtime status bar. Main thread.
class PipelineStatusReporter : public engine::Component {
public:
    static constexpr const char* kTimerRunningMessage = "poseToFrameProfile timer is running";
    static constexpr const char* kPose2Frame = "Pose2Frame";

    CvDetectionManager* detectionManager = nullptr;
    Profile* poseToFrameProfile;
    Profile* cameraToPoseProfile;
    // Taken at start; may be none.
    RuntimeStatusBar* runtimeStatusBar = nullptr;

    PipelineStatusReporter();

    void OnStarted() override;
    void OnDestroyed() override;
    void OnCapturePoseDetection(const std::shared_ptr<PoseDetection>& detection);

    // The status bar's pipeline text for the current smoothed times.
    std::string PipelineStatusText() const;

private:
    engine::Task<> StopPoseToFrameAtEndOfFrame();

    engine::Ref<CvDetectionManager> subscribedManager_;
    engine::EventHandle handle_ = 0;
};

}  // namespace Lumo
