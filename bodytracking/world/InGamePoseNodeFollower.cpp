/*
 * Keeps the object on one pose node or hand box and hides it when that point has been lost for too
 * long. Detections drive HandlePoseDetection, which places the object and stamps
 * lastValidNodeTime, while OnFrame compares that stamp with the current real time. A detection
 * without the point changes nothing by itself, so short dropouts do not make the object flicker.
 */
#include "bodytracking/world/InGamePoseNodeFollower.h"

#include <fmt/format.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace Lumo {

void InGamePoseNodeFollower::OnStarted() {
    if (cvDetectionManager != nullptr) {
        subscription_ = cvDetectionManager->capturePoseDetection.Subscribe([this](std::shared_ptr<PoseDetection> detection) {
            if (detection) HandlePoseDetection(*detection);
        });
        subscription_.AddTo(destroyCancellationToken());
    }
    // Hiding does not end the subscription, so the next detection with a usable point can show the
    // object again.
    if (hideOnStart) gameObject().SetActive(false);
}

void InGamePoseNodeFollower::OnDestroyed() { subscription_.Dispose(); }

void InGamePoseNodeFollower::OnFrame() {
    // The stamp is -1 until the first hit, and the first test keeps the timeout from hiding an
    // object that has not been placed yet. After a hit at 10.0 seconds the object is still kept at
    // 10.5 and hidden on a later frame.
    if (lastValidNodeTime > 0 && engine::Time::realtimeSinceStartup() - lastValidNodeTime > nodeExpiryTime)
        gameObject().SetActive(false);
}

void InGamePoseNodeFollower::HandlePoseDetection(const PoseDetection& poseDetection) {
    if (playerIndex < 0 || frameRectTransform == nullptr) return;
    std::shared_ptr<PlayerPose> playerPose = poseDetection.GetPlayerPose(playerIndex);
    if (!playerPose || !playerPose->pose) return;
    const auto [point, found] = InGamePoseUtils::GetNodePt3d(*playerPose->pose, type, nodeIndex, handIndex);
    if (!found) return;
    if (!DetectorGameWorldUtils::IsUsableFrameSize(poseDetection.frameSize)) {
        if (!warned_) engine::LogWarning(fmt::format("InGamePoseNodeFollower '{}': pose frame of size {}x{} ignored", name(),
                                                     poseDetection.frameSize.x, poseDetection.frameSize.y));
        warned_ = true;
        return;
    }
    warned_ = false;
    gameObject().SetActive(true);
    const glm::vec3 source(point.x, point.y, useZ ? point.z : 0.0f);
    transform().SetPosition(
        DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace3d(*frameRectTransform, source, poseDetection.frameSize, zOffset));
    // Stamped only after a full placement, so an unusable frame does not extend the object's time
    // on screen.
    lastValidNodeTime = engine::Time::realtimeSinceStartup();
}

}  // namespace Lumo
