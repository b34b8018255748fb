#pragma once

#include "engine/core/Component.h"

#include <optional>
#include <utility>

namespace Fizzmoor::Common {

// The end-of-game countdown and result widget of a two-player scene, as far as the session
// controller drives it: its object is shown for the countdown and the result, and the result clip
// is played with the two final scores.
class EndGameCountDown : public engine::Component {
public:
    // The scores of the last result played; none before.
    std::optional<std::pair<int, int>> lastMatchResult;

    virtual void PlayMatchResultClip(int leftScore, int rightScore) { lastMatchResult = {leftScore, rightScore}; }
};

}  // namespace Fizzmoor::Common
