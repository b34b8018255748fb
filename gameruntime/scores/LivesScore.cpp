/*
 * Builds the lives texts and applies changes, keeping the last delta beside the value so the
 * change text can be asked for afterwards.
 */
#include "gameruntime/scores/LivesScore.h"

#include <cstdlib>
#include <fmt/format.h>

namespace Fizzmoor::Common {

std::string LivesScore::stringValue() const {
    // Widened first, since the size of the smallest int32_t does not fit in 32 bits.
    return mValue < 0 ? fmt::format("-{}", std::abs(static_cast<int64_t>(mValue))) : std::to_string(mValue);
}

std::optional<std::string> LivesScore::GetDisplayStringForChanged() const {
    if (mLastDelta == 0) return std::nullopt;
    return fmt::format("{}{}", mLastDelta < 0 ? "-" : "", std::abs(static_cast<int64_t>(mLastDelta)));
}

void LivesScore::UpdateValueByDelta(int32_t delta) {
    mValue += delta;
    mLastDelta = delta;
}

}  // namespace Fizzmoor::Common
