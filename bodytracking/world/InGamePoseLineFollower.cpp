/*
 * Rebuilds the line from the configured check points each time a pose detection arrives. OnCreated
 * subscribes, and HandlePoseDetection looks up each point through InGamePoseUtils, maps it from
 * the video frame into the world and hands the whole list to the line renderer. When the player
 * has no pose or the frame size is unusable it returns early, and the line drawn before stays.
 */
#include "bodytracking/world/InGamePoseLineFollower.h"

#include <fmt/format.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "engine/base/Log.h"
#include "engine/render/LineRenderer.h"

namespace Lumo {

void InGamePoseLineFollower::OnCreated() {
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->capturePoseDetection.Subscribe([this](std::shared_ptr<PoseDetection> detection) {
        if (detection) HandlePoseDetection(*detection);
    });
    subscription_.AddTo(destroyCancellationToken());
}

void InGamePoseLineFollower::OnDestroyed() { subscription_.Dispose(); }

void InGamePoseLineFollower::HandlePoseDetection(const PoseDetection& poseDetection) {
    if (playerIndex < 0 || frameRectTransform == nullptr || lineRenderer == nullptr) return;
    std::shared_ptr<PlayerPose> playerPose = poseDetection.GetPlayerPose(playerIndex);
    if (!playerPose || !playerPose->pose) return;
    if (!DetectorGameWorldUtils::IsUsableFrameSize(poseDetection.frameSize)) {
        if (!warned_) engine::LogWarning(fmt::format("InGamePoseLineFollower '{}': pose frame of size {}x{} ignored", name(),
                                                     poseDetection.frameSize.x, poseDetection.frameSize.y));
        warned_ = true;
        return;
    }
    warned_ = false;
    std::vector<glm::vec3> points;
    // A point that is not found ends the line instead of being skipped, so the line never jumps
    // across a gap: with the second of three points missing, only the first is passed on. If the
    // first is missing, the renderer receives an empty list.
    for (const InGamePoseUtils::PoseLineCheckPoint& checkPoint : checkPoints) {
        const auto [point, found] =
            InGamePoseUtils::GetNodePt3d(*playerPose->pose, checkPoint.type, checkPoint.nodeIndex, checkPoint.handIndex);
        if (!found) break;
        // Without useZ the source depth is flattened to 0, while zOffset is passed to the mapping
        // in both cases.
        const glm::vec3 source(point.x, point.y, useZ ? point.z : 0.0f);
        points.push_back(
            DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace3d(*frameRectTransform, source, poseDetection.frameSize, zOffset));
    }
    lineRenderer->SetPositions(std::move(points));
}

}  // namespace Lumo
