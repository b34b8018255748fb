/*
 * Gives each move type a readable name for debug output and tests.
 */
#pragma once

#include <string>

#include "bodytracking/fitness/FitnessMoveType.h"

namespace Lumo {

struct FitnessMoveTypeUtils {
    // The member name; "Unknown" for other values.
    static std::string FitnessMoveTypeToString(FitnessMoveType type) {
        // Without a default case, compilers that check enum switches can warn when a new move
        // lacks a name.
        switch (type) {
        case FitnessMoveType::WalkWithArmSwing: return "WalkWithArmSwing";
        case FitnessMoveType::JumpingJacks: return "JumpingJacks";
        case FitnessMoveType::Running: return "Running";
        case FitnessMoveType::HighKnee: return "HighKnee";
        case FitnessMoveType::Squat: return "Squat";
        case FitnessMoveType::JumpComb: return "JumpComb";
        case FitnessMoveType::Punch: return "Punch";
        case FitnessMoveType::JumpRope: return "JumpRope";
        case FitnessMoveType::Jump: return "Jump";
        case FitnessMoveType::SquatJump: return "SquatJump";
        }
        // An enum can hold a value that matches no member, such as a cast 42, and that ends here.
        return "Unknown";
    }
};

}  // namespace Lumo
