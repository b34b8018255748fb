#pragma once

#include <cstdint>
#include <utility>

#include <glm/vec3.hpp>

namespace Lumo {

class Pose;

// Points of a pose that in-game followers can follow.
struct InGamePoseUtils {
    enum class PoseNodeType : int32_t {
        // One of the 18 body nodes.
        Classic = 0,
        // The centre of one of the pose's two hand boxes.
        Hand = 1,
    };

    struct PoseLineCheckPoint {
        PoseNodeType type = PoseNodeType::Classic;
        int32_t nodeIndex = 0;
        // 0 left, 1 right hand box.
        int32_t handIndex = 0;
    };

    // Process-frame pixels (and depth); found false for an undetected node, a missing box or an
    // index outside the pose.
    static std::pair<glm::vec3, bool> GetNodePt3d(const Pose& pose, PoseNodeType type, int32_t nodeIndex, int32_t handIndex);
};

}  // namespace Lumo
