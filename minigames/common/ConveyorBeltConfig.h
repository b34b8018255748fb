#pragma once

#include <cstdint>
#include <optional>

namespace Fizzmoor::Common {

// How a conveyor belt runs: from `startTime` (game clock, seconds) it speeds up over `gameDuration`
// seconds; `playerIndex` sets the direction, `playSfx` the looping belt sound.
struct ConveyorBeltConfig {
    double startTime = 0.0;
    int32_t gameDuration = 30;
    int32_t playerIndex = 0;
    bool playSfx = true;

    ConveyorBeltConfig CopyWith(std::optional<int32_t> newPlayerIndex = std::nullopt,
                                std::optional<bool> newPlaySfx = std::nullopt) const {
        ConveyorBeltConfig copy = *this;
        if (newPlayerIndex) copy.playerIndex = *newPlayerIndex;
        if (newPlaySfx) copy.playSfx = *newPlaySfx;
        return copy;
    }

    bool operator==(const ConveyorBeltConfig&) const = default;
};

}  // namespace Fizzmoor::Common
