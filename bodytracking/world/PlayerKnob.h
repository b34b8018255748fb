#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "bodytracking/world/PlayerKnobCore.h"

namespace Lumo {

// A knob held at a point between two body nodes (knobRatio 0 at the start node, 1 at the end
// node), sized in inches of the player's body or in world units; optionally smoothed.
class PlayerKnob : public PlayerKnobCore {
public:
    int32_t startNodeIndex = 0;
    int32_t endNodeIndex = 0;
    float knobRatio = 0;
    float radiusInInches = 3.75f;
    // Wins over radiusInInches when above 0.
    float radiusInWorld = 0;
    // Seconds; 0 places the knob exactly.
    float smoothTime = 0;
    glm::vec3 smoothDampVelocity{0.0f, 0.0f, 0.0f};

    bool UpdateOnPoseDetection(const PoseDetection& poseDetection) override;
};

}  // namespace Lumo
