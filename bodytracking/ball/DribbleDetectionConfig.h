#pragma once

namespace Lumo {

// Dribble detection settings.
class DribbleDetectionConfig {
public:
    // Swap left and right in the hand probabilities.
    bool reverseLeftRight = true;
    // Accept bounces without the knee-height test.
    bool shouldIgnoreKneeHeight = true;
};

}  // namespace Lumo
