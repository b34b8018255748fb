/*
 * Keeps a health count in step with a row of heart objects and ends the game when the count
 * reaches zero. The core's Playing state starts ShowHearts, while UpdateHealth and SetHealth step
 * the count and set the heart animators' flags. EndGame then runs once, guarded by
 * endGameTriggered. OnStarted has to run before health changes, since it fills the animators that
 * SetShow indexes.
 */
#include "gameruntime/core/HealthController.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {

void HealthController::OnStarted() {
    if (ARGameCore* core = gameCore.get()) {
        core->state
            .Subscribe([this](const ARGameCore::GameState& state) {
                if (state == ARGameCore::GameState::Playing) StartGame();
            })
            .AddTo(destroyCancellationToken());
    } else {
        engine::LogError("HealthController: no game core; the hearts never end the game");
    }
    // Health starts full, one point for each entry in hearts, dead references included.
    health = static_cast<int32_t>(hearts.size());
    heartAnimators.clear();
    for (const auto& heart : hearts) {
        engine::GameObject* live = heart.get();
        // A dead heart still gets an entry, so index i here stays the animator of hearts[i].
        heartAnimators.emplace_back(live ? live->GetComponentInChildren<engine::Animator>(true) : nullptr);
    }
}

void HealthController::StartGame() {
    ShowHearts().Forget("HealthController.ShowHearts");
}

engine::Task<void> HealthController::ShowHearts() {
    engine::CancellationToken token = destroyCancellationToken();
    // The copy keeps the loop valid if hearts is changed during one of the waits.
    const std::vector<engine::Ref<engine::GameObject>> shown = hearts;
    for (const auto& heart : shown) {
        if (engine::GameObject* live = heart.get()) live->SetActive(true);
        co_await engine::Delay(enableInterval, token);
    }
}

int32_t HealthController::UpdateHealth(int32_t delta) {
    SetHealth(health + delta);
    // Publishes the requested delta, not the clamped one: at 3 of 3 hearts, +2 changes nothing yet
    // sends 2 and returns 3.
    onHealthUpdated.Publish(delta);
    return health;
}

void HealthController::SetShow(int32_t heart, bool shown) {
    if (heart < 0 || static_cast<size_t>(heart) >= heartAnimators.size()) return;
    if (engine::Animator* animator = heartAnimators[static_cast<size_t>(heart)].get()) animator->SetBool(showHash, shown);
}

void HealthController::SetHealth(int32_t value) {
    engine::LogInfo(fmt::format("Set health to {0}", value));
    const auto count = static_cast<int32_t>(hearts.size());
    const int32_t target = std::clamp(value, 0, count);
    while (health < target) {
        health += 1;
        engine::LogInfo(fmt::format("Showing heart: {0}", health));
        SetShow(health - 1, true);
    }
    // Heart n sits at index n - 1, so it is hidden before the count drops: going from 3 to 1 hides
    // index 2, then 1.
    while (health > target) {
        engine::LogInfo(fmt::format("Hiding heart: {0}", health));
        SetShow(health - 1, false);
        health -= 1;
    }
    if (!endGameTriggered && target <= 0 && endGameDelay >= 0.0f) {
        // Not cleared in this class, so health regained later does not call off an ending under
        // way.
        endGameTriggered = true;
        if (engine::GameObject* music = bgm.get()) music->SetActive(false);
        EndGame().Forget("HealthController.EndGame");
    }
}

engine::Task<void> HealthController::EndGame() {
    engine::CancellationToken token = destroyCancellationToken();
    co_await engine::Delay(endGameDelay, token);
    if (ARGameCore* core = gameCore.get()) {
        // Only a game in play ends; writing Ending again would end its session twice.
        if (core->state.Value() == ARGameCore::GameState::Playing) {
            core->state = ARGameCore::GameState::Ending;
        } else {
            engine::LogWarning("HealthController: the hearts ran out while the game was " + ARGameStateName(core->state.Value()));
        }
    } else {
        engine::LogError("HealthController: the hearts ran out but there is no game core to end");
    }
    co_await engine::Delay(kGameOverDelaySeconds, token);
    if (engine::GameObject* over = gameOver.get()) over->SetActive(true);
}

}  // namespace Fizzmoor::Common
