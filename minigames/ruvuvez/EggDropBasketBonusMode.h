#pragma once

#include <cstdint>

namespace Fizzmoor::EggDrop {

// A basket's bonus level; Medium and High baskets are gold and multiply what they earn.
enum class EggDropBasketBonusMode : int32_t { None = 0, Medium = 1, High = 2 };

}  // namespace Fizzmoor::EggDrop
