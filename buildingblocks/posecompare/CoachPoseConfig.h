#pragma once

#include "bodytracking/records/Pose.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Sprite;
}

namespace Fizzmoor::Common {

// One reference pose of a pose-copy round: 18 node weights for the comparison and the 18 target
// positions that the comparison receives, relative to the Chest in the orientation of the
// tracked poses' pixels (y down).
struct CoachPoseConfig {
    // Carried with the pose; the games do not read it.
    int32_t poseIndex = 0;
    // The reference's key points as authored, y up, node order of Lumo::Pose.
    std::array<glm::vec2, 18> nodePositions{};
    std::array<float, 18> weights{};
    std::array<glm::vec2, 18> matchingNodePositions{};

    // A reference from its key points: matchingNodePositions = (x - Chest x, -(y - Chest y)).
    static CoachPoseConfig FromNodePositions(int32_t poseIndex, const std::array<glm::vec2, 18>& nodePositions,
                                             const std::array<float, 18>& weights);
};

// The reference poses of one pose-copy round (may be empty) and the picture that shows the
// players what to copy.
struct CopyCatRoundConfig {
    std::vector<CoachPoseConfig> poseConfigs;
    std::shared_ptr<engine::Sprite> spriteHint;
};

}  // namespace Fizzmoor::Common
