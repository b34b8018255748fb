#pragma once

#include "engine/render/Color.h"
#include "minigames/ruvuvez/EggDropBasketBonusMode.h"

namespace Fizzmoor::EggDrop {

// Multiplier and tint of a basket's bonus level.
struct BasketBonusModeExtensions {
    // High 2.5, Medium 1.75, any other 1.
    static float GetMultiplier(EggDropBasketBonusMode mode);
    // High green, Medium (217, 100, 175), any other white; all opaque.
    static engine::Color GetTintColor(EggDropBasketBonusMode mode);
};

}  // namespace Fizzmoor::EggDrop
