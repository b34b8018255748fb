#pragma once

#include "gameruntime/scores/IScoreType.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Points: shown as the value ("-7" for -7); a change shows as its signed size without a plus ("5", "-5").
class PointsScore : public IScoreType {
public:
    int32_t mValue = 0;
    int32_t mLastDelta = 0;
    bool mShouldAnimateDelta = false;
    int32_t mPlayerIndex = 0;

    PointsScore(int32_t playerIndex, bool shouldAnimateDelta)
        : mShouldAnimateDelta(shouldAnimateDelta), mPlayerIndex(playerIndex) {}

    int32_t value() const override { return mValue; }
    std::string stringValue() const override;
    int32_t lastDelta() const override { return mLastDelta; }
    int32_t playerIndex() const override { return mPlayerIndex; }
    bool shouldAnimateDelta() const override { return mShouldAnimateDelta; }
    std::optional<std::string> GetDisplayStringForChanged() const override;
    void UpdateValueByDelta(int32_t delta) override;
    void SetValue(int32_t value) override { mValue = value; }

    // None when lastDelta is 0; red for a loss; else the player's colour.
    std::optional<glm::vec4> GetColorForScoreChanged() const;

    // Player colours (232, 245, 17) and (217, 17, 245) out of 255, and the loss colour.
    static constexpr glm::vec4 kPlayer1Color{0.9098039f, 0.9607843f, 0.06666667f, 1.0f};
    static constexpr glm::vec4 kPlayer2Color{0.8509804f, 0.06666667f, 0.9607843f, 1.0f};
    static constexpr glm::vec4 kNegativeColor{1.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Fizzmoor::Common
