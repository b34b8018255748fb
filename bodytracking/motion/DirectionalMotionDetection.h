#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace Lumo {

// One directional-motion result.
struct DirectionalMotionDetection {
    bool hasEnoughMotion = false;
    // Travel along the direction relative to the threshold: 1 at the threshold.
    double motionProgress = 0;
    // Numbers each stretch of enough motion: grows when hasEnoughMotion turns true.
    int32_t continuousDetectionId = 0;
    double projectionInInches = 0;
    // Process-frame pixels of the stretch measured.
    glm::vec2 startPt{0.0f, 0.0f};
    glm::vec2 endPt{0.0f, 0.0f};
};

}  // namespace Lumo
