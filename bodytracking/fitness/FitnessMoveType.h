/*
 * Lists the moves that can be counted; the value selects the analyzer's behaviour.
 */
#pragma once

namespace Lumo {

enum class FitnessMoveType {
    WalkWithArmSwing = 0,
    JumpingJacks = 1,
    Running = 2,
    HighKnee = 3,
    Squat = 4,
    JumpComb = 5,
    Punch = 6,
    JumpRope = 7,
    Jump = 8,
    SquatJump = 9,
};

}  // namespace Lumo
