/*
 * Builds a reference pose by moving the authored points to a chest origin and flipping them to y
 * down.
 */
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
        // With the chest at (2, 5), a node at (3, 9) becomes (1, -4).
        coach.matchingNodePositions[i] = {nodePositions[i].x - chest.x, -(nodePositions[i].y - chest.y)};
    }
    return coach;
}

}  // namespace Fizzmoor::Common
