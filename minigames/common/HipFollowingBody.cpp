/*
 * Turns pose detections into a target point and, separately, frame updates into a body velocity.
 * OnStarted finds the camera input, takes the detection manager and picture rectangle from it and
 * subscribes; if either the input or the manager is missing, it logs an error and the body is
 * never steered. The two paths meet only in targetPosition, so the body keeps moving smoothly
 * between detections.
 */
#include "minigames/common/HipFollowingBody.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/followers/PointExtension.h"
#include "buildingblocks/followers/PoseNodeExtensions.h"
#include "engine/base/Log.h"
#include "engine/base/SmoothDamp.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/definitions/PlayerExtensions.h"

#include <cmath>

namespace Fizzmoor::Common {

int HipFollowingBody::PlayerIndex() const { return PlayerExtensions::Index(player); }

// Without a picture rectangle the height is 0.
float HipFollowingBody::WorldSpaceHeight() const {
    return videoFrameTransform ? videoFrameTransform->rect().height : 0.0f;
}

void HipFollowingBody::OnStarted() {
    arInput = engine::FindObjectOfType<ARInputConfig>(true);
    if (!arInput) {
        engine::LogError(MissingInputError());
        return;
    }
    cvDetectionManager = arInput->detectionManager;
    videoFrameTransform = arInput->videoInputRect;
    if (!cvDetectionManager) {
        engine::LogError(MissingInputError());
        return;
    }
    subscription_ = cvDetectionManager->capturePoseDetection.Subscribe(
        [this](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (detection) OnCapturePoseDetection(*detection);
        });
    subscription_.AddTo(destroyCancellationToken());
}

void HipFollowingBody::OnDestroyed() { subscription_.Dispose(); }

void HipFollowingBody::OnCapturePoseDetection(const Lumo::PoseDetection& detection) {
    std::shared_ptr<Lumo::PlayerPose> playerPose = detection.GetPlayerPose(PlayerIndex());
    if (!playerPose || !playerPose->pose) return;
    const Lumo::Pose& pose = *playerPose->pose;
    // The two node entries are tested before LeftHip and RightHip are called, since those hand out
    // references.
    if (!pose.nodes[Lumo::Pose::kLeftHipNodeIndex] || !pose.nodes[Lumo::Pose::kRightHipNodeIndex]) return;
    const Lumo::PoseNode& left = pose.LeftHip();
    const Lumo::PoseNode& right = pose.RightHip();
    if (!PoseNodeExtensions::IsDetectedAndValidForAgent(left, player, detection.frameSize) ||
        !PoseNodeExtensions::IsDetectedAndValidForAgent(right, player, detection.frameSize)) {
        return;
    }
    if (!hasDetectedPlayerPoseBefore) {
        // The flag is set before the event is raised, so a handler that leads back here cannot
        // raise it again.
        hasDetectedPlayerPoseBefore = true;
        onFirstDetectedPoseNodes.Invoke();
    }
    const cv::Point2d mid = (left.ToPoint() + right.ToPoint()) / 2.0;
    const glm::vec3 world = PointExtension::ConvertPoseNodePointToWorldSpace(mid, detection.frameSize, WorldSpaceHeight());
    // A point that is not finite is dropped before it can reach the spring, where it would stay in
    // velocity from frame to frame.
    if (!std::isfinite(world.x) || !std::isfinite(world.y)) return;
    targetPosition = world;
}

void HipFollowingBody::OnFrame() {
    if (!targetPosition || !targetRigidbody) return;
    const glm::vec3 current = targetRigidbody->position();
    const float dt = engine::Time::deltaTime();
    // The returned position is ignored on purpose: what counts is the velocity that SmoothDamp
    // updates in place. It also carries over as the starting value for the next frame, so it must
    // not be reset in between.
    engine::SmoothDamp(current.x, targetPosition->x, velocity.x, dampingTimeWindow, dt);
    engine::SmoothDamp(current.y, targetPosition->y, velocity.y, dampingTimeWindow, dt);
    // The goal is the current z itself, so this only brakes any z velocity towards 0.
    engine::SmoothDamp(current.z, current.z, velocity.z, dampingTimeWindow, dt);
    targetRigidbody->SetVelocity(velocity);
}

}  // namespace Fizzmoor::Common
