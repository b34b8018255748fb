#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// One player's score in a two-player game, owned by the game's rules and handed (by shared
// pointer) to that player's score controller.
class IScoreType {
public:
    virtual ~IScoreType() = default;

    virtual int32_t value() const = 0;
    // Shown on the scoreboard.
    virtual std::string stringValue() const = 0;
    // The last change applied by UpdateValueByDelta.
    virtual int32_t lastDelta() const = 0;
    // 0 for player one, 1 for player two.
    virtual int32_t playerIndex() const = 0;
    // Whether a change label may be shown.
    virtual bool shouldAnimateDelta() const = 0;
    // Text of the last change; none when lastDelta is 0.
    virtual std::optional<std::string> GetDisplayStringForChanged() const = 0;
    // value += delta and lastDelta = delta.
    virtual void UpdateValueByDelta(int32_t delta) = 0;
    // Leaves lastDelta as it was.
    virtual void SetValue(int32_t value) = 0;
};

}  // namespace Fizzmoor::Common
