/*
 * Keeps one player's balance together with the last change made to it, for callers that know only
 * IScoreType.
 */
#pragma once

#include "gameruntime/scores/IScoreType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Money: "$7", "-$7"; a change shows the same way ("$5", "-$5").
class MoneyScore : public IScoreType {
public:
    int32_t mValue = 0;
    // Stays 0 until the first UpdateValueByDelta, and 0 means there is no change text.
    int32_t mLastDelta = 0;
    int32_t mPlayerIndex = 0;
    bool mShouldAnimateDelta = false;

    // The balance is not a parameter: a new score starts at 0 and reads "$0".
    MoneyScore(int32_t playerIndex, bool shouldAnimateDelta)
        : mPlayerIndex(playerIndex), mShouldAnimateDelta(shouldAnimateDelta) {}

    int32_t value() const override { return mValue; }
    std::string stringValue() const override;
    int32_t lastDelta() const override { return mLastDelta; }
    int32_t playerIndex() const override { return mPlayerIndex; }
    bool shouldAnimateDelta() const override { return mShouldAnimateDelta; }
    std::optional<std::string> GetDisplayStringForChanged() const override;
    void UpdateValueByDelta(int32_t delta) override;
    void SetValue(int32_t value) override { mValue = value; }
};

}  // namespace Fizzmoor::Common
