/*
 * Carries a counted repetition's move type and player slot to the captureDetection listeners.
 */
#pragma once

#include <cstdint>

#include "bodytracking/fitness/FitnessMoveType.h"

namespace Lumo {

// One counted repetition.
class FitnessMoveDetection {
public:
    FitnessMoveType type = FitnessMoveType::WalkWithArmSwing;
    std::int32_t playerIndex = 0;
};

}  // namespace Lumo
