/*
 * Estimates depth from apparent size. Each detection feeds the player's core scale into a short
 * history, whose average sets one depth for chest and shoulders; known limb lengths then carry
 * that depth outwards along each arm. ReceiveNewPoseDetection drives this and must update the
 * history before ComputeUsingLengthPrior reads it.
 */
#include "bodytracking/pose/Pose3dInfoComputer.h"

#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace Lumo {

namespace {

constexpr float kPose3dInfoComputerMetersPerInch = 0.0254f;

}  // namespace

void Pose3dInfoComputer::ReceiveNewPoseDetection(const PoseDetection& poseDetection) {
    const auto playerPose = poseDetection.GetPlayerPose(playerIndex);
    if (!playerPose || !playerPose->pose) return;
    Pose& pose = *playerPose->pose;
    ppiHistory.UpdateCurrentFrameTime(playerPose->frameTime);
    // Zero means that no core limb could be measured; adding it would drag the average down and
    // push the torso too far away.
    if (pose.pixelsPerInchForCore != 0) ppiHistory.Add(pose.pixelsPerInchForCore, playerPose->frameTime);
    switch (algorithm) {
    case Algorithm::UseLengthPrior:
        ComputeUsingLengthPrior(pose, poseDetection.frameSize);
        return;
    }
    throw std::out_of_range("algorithm");
}

void Pose3dInfoComputer::ComputeUsingLengthPrior(Pose& pose, glm::vec2 frameSize) {
    const auto& items = ppiHistory.ItemsFromNewToOld();
    if (items.empty()) return;
    double sum = 0;
    for (const auto& item : items) sum += item.item;
    const float ppi = static_cast<float>(sum / static_cast<double>(items.size()));
    const float f = EstimateFocalLength(frameSize);
    // Depth in metres is f / (pixels per metre), and the second f turns it into pixels. At width
    // 1080 f is 1500, so 10 pixels per inch gives 3.81 m and z0 = 5715.
    const float z0 = f * f / (ppi / kPose3dInfoComputerMetersPerInch);
    pose.Chest().z = z0;
    pose.LeftShoulder().z = z0;
    pose.RightShoulder().z = z0;
    for (const auto& prior : lengthPriorItems) {
        const PoseNode& start = *pose.nodes[prior.startNodeIndex];
        PoseNode& end = *pose.nodes[prior.endNodeIndex];
        // An undetected elbow skips both limbs of its arm, so the wrist depth is left unchanged as
        // well.
        if (!start.isDetected || !end.isDetected) continue;
        end.z = ComputeDepthInPixelsWithLengthPrior(start, end, frameSize, prior.refSize * kPose3dInfoComputerMetersPerInch, f, prior.isForward);
    }
}

float Pose3dInfoComputer::EstimateFocalLength(glm::vec2 frameSize) {
    return frameSize.x * 1500.0f / 1080.0f;
}

float Pose3dInfoComputer::DepthOfPoseInMeters(float pixelPerInch, float estimateFocalLength) {
    return estimateFocalLength / (pixelPerInch / kPose3dInfoComputerMetersPerInch);
}

float Pose3dInfoComputer::ComputeDepthInPixelsWithLengthPrior(const PoseNode& s, const PoseNode& e, glm::vec2 frameSize,
    float lengthBetweenStartAndTargetInMeters, float f, bool isForward) {
    const double cx = frameSize.x / 2.0;
    const double cy = frameSize.y / 2.0;
    const float zs = s.z / f;
    const glm::vec3 start(static_cast<float>(s.x - cx) * zs / f, static_cast<float>(s.y - cy) * zs / f, zs);
    const glm::vec3 u(static_cast<float>(e.x - cx) / f, static_cast<float>(e.y - cy) / f, 1.0f);
    // Solves |t * u - start| = length, where u is the viewing ray through e. As u.z is 1, t is the
    // depth in metres. With both nodes at the image centre, start depth 4 and length 0.28, the
    // roots are 3.72 and 4.28.
    const float a = glm::dot(u, u);
    const float b = -2.0f * glm::dot(u, start);
    const float c = glm::dot(start, start) - lengthBetweenStartAndTargetInMeters * lengthBetweenStartAndTargetInMeters;
    const float disc = b * b - 4 * a * c;
    float t;
    // The ray passes farther from start than the limb is long, so the point on the ray closest to
    // start is used.
    if (disc < 0) t = -b / (2 * a);
    else if (isForward) t = (-b - std::sqrt(disc)) / (2 * a);
    else t = (-b + std::sqrt(disc)) / (2 * a);
    return t * f;
}

}  // namespace Lumo
