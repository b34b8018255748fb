#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// One reference pose of a pose-copy round: 18 node weights for the comparison and the 18 node
// positions relative to the Chest, y up ((x - Chest x, -(y - Chest y)) of the pose's pixels).
struct CoachPoseConfig {
    std::array<float, 18> weights{};
    std::array<glm::vec2, 18> matchingNodePositions{};
};

// The reference poses of one pose-copy round; may be empty.
struct CopyCatRoundConfig {
    std::vector<CoachPoseConfig> poseConfigs;
};

}  // namespace Fizzmoor::Common
