#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/core/GameTimerControl.h"

#include <cstdint>

namespace engine::ui {
class Text;
}

namespace Fizzmoor::Common {
class PartyGameCore;
}

namespace Fizzmoor::RezOzovida {

// The on-screen countdown of the game: from entering Playing it counts the game's time limit down
// on scaled game time, shows "mm:ss" (red over the last 5 s) and raises timeUp once at 0. It
// follows the core's state and stops on Ending. The length is the one the core's own timer uses.
// Display and time-up signal only; the core's timer stays the one that ends a timed game. Its
// object carries the tag "Timer", by which the core finds it to end it.
class IceRaceTimer : public engine::Component, public Fizzmoor::Common::GameTimerControl {
public:
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<engine::ui::Text> label;
    // Once, when the count reaches 0.
    engine::Event<> timeUp;

    int32_t remainingTime() const { return remaining_; }
    bool isRunning() const { return running_; }

    // The core's game length: none (the largest integer) without a time limit, 5 s for fast
    // games, the definition's own limit when it overrides the match's, else the match's.
    int32_t GameDuration() const;

    // Reached 0, or ended by the core; the count stays where it is.
    bool isTimerEnded() const override { return ended_; }
    void EndTimer() override;

    void OnStarted() override;
    void OnFrame() override;

private:
    void Show();

    int32_t duration_ = 0;
    int32_t remaining_ = 0;
    double elapsed_ = 0.0;
    bool running_ = false;
    bool ended_ = false;
};

}  // namespace Fizzmoor::RezOzovida
