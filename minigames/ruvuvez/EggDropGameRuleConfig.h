#pragma once

namespace Fizzmoor::EggDrop {

// The game's settings asset.
struct EggDropGameRuleConfig {
    // Large baskets (scale change >= 0.2) may ask for two eggs.
    bool enableMultipleEggsRequired = false;
};

}  // namespace Fizzmoor::EggDrop
