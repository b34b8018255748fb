#pragma once

#include "foundation/analytics/ActivityBase.h"

#include <memory>
#include <string>

namespace Fizzmoor::Common {

// One dated override of the game of the day: the day as "yyyy-MM-dd" and its game.
struct GameOfTheDayOverrideEntry {
    std::string date;
    std::shared_ptr<ActivityBase> activity;

    // True when the text is exactly a "yyyy-MM-dd" date (for checking entries; not used at run time).
    static bool ValidateDate(const std::string& text);
};

}  // namespace Fizzmoor::Common
