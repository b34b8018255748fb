#pragma once

#include "landing/gallery/GameOfTheDayOverrideEntry.h"

#include <vector>

namespace Fizzmoor::Common {

// The dated overrides of the game of the day, in editor order.
struct GameOfTheDayOverrides {
    std::vector<GameOfTheDayOverrideEntry> overrides;
};

}  // namespace Fizzmoor::Common
