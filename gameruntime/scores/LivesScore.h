/*
 * Keeps one player's lives and the last change made to them, for callers that know only
 * IScoreType.
 */
#pragma once

#include "gameruntime/scores/IScoreType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Lives, starting at startingLives; texts as for points.
class LivesScore : public IScoreType {
public:
    int32_t mValue = 0;
    int32_t mLastDelta = 0;
    bool mShouldAnimateDelta = false;
    // The starting count; UpdateValueByDelta and SetValue both leave it alone while mValue moves.
    int32_t totalLives = 0;
    int32_t mPlayerIndex = 0;

    LivesScore(int32_t playerIndex, bool shouldAnimateDelta, int32_t startingLives)
        : mValue(startingLives), mShouldAnimateDelta(shouldAnimateDelta), totalLives(startingLives),
          mPlayerIndex(playerIndex) {}

    int32_t value() const override { return mValue; }
    std::string stringValue() const override;
    int32_t lastDelta() const override { return mLastDelta; }
    int32_t playerIndex() const override { return mPlayerIndex; }
    bool shouldAnimateDelta() const override { return mShouldAnimateDelta; }
    std::optional<std::string> GetDisplayStringForChanged() const override;
    void UpdateValueByDelta(int32_t delta) override;
    // mLastDelta stays, so after a delta of -1 and then SetValue(5) the change text is still "-1".
    void SetValue(int32_t value) override { mValue = value; }
};

}  // namespace Fizzmoor::Common
