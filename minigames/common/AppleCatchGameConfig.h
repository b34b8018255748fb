#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// Point values of the apple-catching game.
struct AppleCatchGameConfig {
    int32_t pointsForBatchNormalApple = 5;
    int32_t pointsForBatchGoldenApple = 10;
    int32_t pointsForAnyNormalApple = 2;
    int32_t pointsForAnyGoldenApple = 5;
};

}  // namespace Fizzmoor::Common
