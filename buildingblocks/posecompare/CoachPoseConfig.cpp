#include "buildingblocks/posecompare/CoachPoseConfig.h"

namespace Fizzmoor::Common {

CoachPoseConfig CoachPoseConfig::FromNodePositions(int32_t poseIndex, const std::array<glm::vec2, 18>& nodePositions,
                                                   const std::array<float, 18>& weights) {
    CoachPoseConfig coach;
    coach.poseIndex = poseIndex;
    coach.nodePositions = nodePositions;
    coach.weights = weights;
    const glm::vec2 chest = nodePositions[Lumo::Pose::kChestNodeIndex];
    for (size_t i = 0; i < nodePositions.size(); ++i) {
        coach.matchingNodePositions[i] = {nodePositions[i].x - chest.x, -(nodePositions[i].y - chest.y)};
    }
    return coach;
}

bool CoachPoseConfig::CanCompare(const Lumo::Pose& pose) const {
    if (!pose.nodes[Lumo::Pose::kChestNodeIndex] || !pose.Chest().isDetected) return false;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (!(weights[i] > 0.0f)) continue;
        if (!pose.nodes[i] || !pose.nodes[i]->isDetected) return false;
    }
    return true;
}

}  // namespace Fizzmoor::Common
