#pragma once

namespace engine {

// Degrees of the body's rotation relative to the connected body, from when the joint was made.
struct JointAngleLimits2D {
    float min = 0.0f;
    float max = 359.0f;
};

}  // namespace engine
