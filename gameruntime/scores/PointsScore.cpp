/*
 * Builds the points texts, applies deltas and picks the colour that goes with the last change.
 */
#include "gameruntime/scores/PointsScore.h"

#include <cstdlib>
#include <fmt/format.h>

namespace Fizzmoor::Common {

std::string PointsScore::stringValue() const {
    // Widened before abs, as the smallest int32_t has no positive counterpart in 32 bits.
    return mValue < 0 ? fmt::format("-{}", std::abs(static_cast<int64_t>(mValue))) : std::to_string(mValue);
}

std::optional<std::string> PointsScore::GetDisplayStringForChanged() const {
    if (mLastDelta == 0) return std::nullopt;
    return fmt::format("{}{}", mLastDelta < 0 ? "-" : "", std::abs(static_cast<int64_t>(mLastDelta)));
}

void PointsScore::UpdateValueByDelta(int32_t delta) {
    mValue += delta;
    mLastDelta = delta;
}

std::optional<glm::vec4> PointsScore::GetColorForScoreChanged() const {
    if (mLastDelta == 0) return std::nullopt;
    // Tested before the player, so a delta of -3 is red for both.
    if (mLastDelta < 0) return kNegativeColor;
    return mPlayerIndex == 0 ? kPlayer1Color : kPlayer2Color;
}

}  // namespace Fizzmoor::Common
