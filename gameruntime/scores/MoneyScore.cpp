/*
 * Formats a money balance and its last change, and applies deltas to both.
 */
#include "gameruntime/scores/MoneyScore.h"

#include <cstdlib>
#include <fmt/format.h>

namespace Fizzmoor::Common {

std::string MoneyScore::stringValue() const {
    // The sign is written separately, so the size is taken in 64 bits, where the smallest int32_t
    // also fits.
    return fmt::format("{}${}", mValue < 0 ? "-" : "", std::abs(static_cast<int64_t>(mValue)));
}

std::optional<std::string> MoneyScore::GetDisplayStringForChanged() const {
    if (mLastDelta == 0) return std::nullopt;
    return fmt::format("{}${}", mLastDelta < 0 ? "-" : "", std::abs(static_cast<int64_t>(mLastDelta)));
}

void MoneyScore::UpdateValueByDelta(int32_t delta) {
    mValue += delta;
    mLastDelta = delta;
}

}  // namespace Fizzmoor::Common
