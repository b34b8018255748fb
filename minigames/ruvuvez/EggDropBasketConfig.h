#pragma once

#include "minigames/ruvuvez/EggDropBasketBonusMode.h"

#include <cstdint>
#include <optional>

namespace Fizzmoor::EggDrop {

// One basket's description: size change, bonus level, owner and how many eggs it asks for.
struct EggDropBasketConfig {
    float randomScaleDelta = 0.0f;  // in [-0.4, 0.4]; the basket's scale is 1.75 + this
    EggDropBasketBonusMode bonusBasketMode = EggDropBasketBonusMode::None;
    int32_t playerIndex = 0;
    double gameProjectedEndTime = 0.0;  // carried, not read
    int32_t targetContentsN = 1;        // 0, 1 or 2

    EggDropBasketConfig CopyWith(std::optional<int32_t> newPlayerIndex = std::nullopt) const {
        EggDropBasketConfig copy = *this;
        if (newPlayerIndex) copy.playerIndex = *newPlayerIndex;
        return copy;
    }

    bool operator==(const EggDropBasketConfig&) const = default;
};

}  // namespace Fizzmoor::EggDrop
