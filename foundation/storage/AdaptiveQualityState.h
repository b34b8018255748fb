#pragma once

#include <cstdint>

// The per-game state of adaptive rendering quality, kept in the preferences.
struct AdaptiveQualityState {
    int32_t index = 0;
    int32_t numberOfSamplesToIncrease = 0;
    int32_t numberOfSamplesToDecrease = 0;
    bool operator==(const AdaptiveQualityState&) const = default;
};
