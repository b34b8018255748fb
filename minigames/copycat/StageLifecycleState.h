#pragma once

#include <cstdint>

namespace Fizzmoor::CopyCat {

// The named events of the stage's round-flow state machine.
enum class StageLifecycleState : int32_t {
    AwaitBegin = 0,
    AwaitEnd = 1,
    HintBegin = 2,
    HintEnd = 3,
    YourTurnBegin = 4,
    YourTurnEnd = 5,
    VerdictShow = 6,
    VerdictEnd = 7,
};

}  // namespace Fizzmoor::CopyCat
