/*
 * Runs a whole-second countdown driven by the core's state and the frame clock. OnStarted
 * subscribes to the state; entering Playing fixes the length and arms the count, and OnFrame then
 * advances it and calls Show when the displayed second changes. running_ gates the frame work,
 * while ended_ bars a restart once the count has finished or been ended.
 */
#include "minigames/deduvuveda/IceRaceTimer.h"

#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "gameruntime/core/PartyGameCore.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>

namespace Fizzmoor::RezOzovida {

using Fizzmoor::Common::GameState;

int32_t IceRaceTimer::GameDuration() const {
    return gameCore ? static_cast<int32_t>(gameCore->GameDuration()) : INT_MAX;
}

void IceRaceTimer::OnStarted() {
    if (!gameCore) return;
    gameCore->state
        .Subscribe([this](const GameState& state) {
            if (state == GameState::Playing && !running_ && !ended_) {
                duration_ = GameDuration();
                remaining_ = duration_;
                elapsed_ = 0.0;
                running_ = true;
                Show();
            } else if (state == GameState::Ending || state == GameState::Ended) {
                running_ = false;
            }
        })
        .AddTo(destroyCancellationToken());
}

void IceRaceTimer::EndTimer() {
    running_ = false;
    ended_ = true;
}

void IceRaceTimer::OnFrame() {
    if (!running_) return;
    elapsed_ += engine::Time::deltaTime();
    // Flooring holds each value for a full second: from 60, an elapsed 0.4 s still gives 60 and
    // 1.0 s gives 59.
    const int32_t r = static_cast<int32_t>(duration_ - std::floor(elapsed_));
    if (r == remaining_) return;
    remaining_ = r;
    Show();
    if (remaining_ <= 0) {
        // Ended before the event goes out, so a timeUp listener already sees isTimerEnded() true.
        EndTimer();
        timeUp.Invoke();
    }
}

void IceRaceTimer::Show() {
    if (!label) return;
    if (duration_ == INT_MAX) {
        label->SetText("--:--");
        return;
    }
    const int32_t shown = remaining_ < 0 ? 0 : remaining_;
    label->SetText(fmt::format("{:02}:{:02}", shown / 60, shown % 60));
    label->SetColor(shown <= 5 ? glm::vec4(1.0f, 0.25f, 0.2f, 1.0f) : glm::vec4(1.0f));
}

}  // namespace Fizzmoor::RezOzovida
