/*
 * Turns the core's Playing state into onGameStart and later starts the core's countdown through a
 * delayed call by name. Spray durations are read once, when the end is scheduled, so a later
 * change to them does not move the end.
 */
#include "minigames/bottlewaddle/BottleWaddleGameDriver.h"

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/bottlewaddle/WaterSprayController.h"

#include <algorithm>

namespace Fizzmoor::BottleWaddle {

using Fizzmoor::Common::GameState;

BottleWaddleGameDriver::BottleWaddleGameDriver() {
    // The name must match the one passed to Invoke below.
    RegisterInvokable("StartGameCountdown", [this] { StartGameCountdown(); });
}

void BottleWaddleGameDriver::OnCreated() {
    if (!gameCore) gameCore = engine::FindObjectOfType<Common::PartyGameCore>(true);
}

void BottleWaddleGameDriver::OnStarted() {
    if (!gameCore) {
        engine::LogError("BottleWaddleGameDriver: no game core in the scene; the game is not driven");
        return;
    }
    // Tying the subscription to the destroy token keeps the lambda from using this after the
    // driver is gone.
    gameCore->state.Subscribe([this](const GameState& state) {
        if (state == GameState::Playing) onGameStart.Invoke();
    }).AddTo(destroyCancellationToken());
}

float BottleWaddleGameDriver::CalculateAndScheduleGameEnd() {
    float longest = 0.0f;
    for (const engine::Ref<WaterSprayController>& spray : sprayControllers) {
        if (spray) longest = std::max(longest, spray->GetSprayDuration());
    }
    // A longest spray of 10 s gives 7. With no spray the minimum applies, giving 8 - 3 = 5.
    const float countdownIn = std::max(longest, kShortestGame) - kCountdownLead;
    Invoke("StartGameCountdown", countdownIn);
    return countdownIn + static_cast<float>(Common::PartyGameCore::kCountdownSeconds);
}

void BottleWaddleGameDriver::StartGameCountdown() {
    if (gameCore) gameCore->StartCountdown();
}

}  // namespace Fizzmoor::BottleWaddle
