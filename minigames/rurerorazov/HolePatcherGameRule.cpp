/*
 * Translates the game core's state changes into calls on the setup overlay and the player
 * spawners. The way to the end is a loop: time-up waits, writes Ending to the core, and the
 * subscription made at start brings that state back here to run EndGame. Ending set from elsewhere
 * takes the same path.
 */
#include "minigames/rurerorazov/HolePatcherGameRule.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "gameruntime/core/PartyGameCore.h"
#include "media/capture/ThumbnailCapturer.h"
#include "minigames/rurerorazov/QuadrantSpawnManager.h"

namespace Fizzmoor::PortholePatch {

using Fizzmoor::Common::GameState;

// Invoke in ObserveGameState finds the method by this string, so both spellings must stay the
// same.
HolePatcherGameRule::HolePatcherGameRule() { RegisterInvokable("EnableSetupScreen", [this] { EnableSetupScreen(); }); }

void HolePatcherGameRule::OnStarted() {
    if (!gameCore) {
        engine::LogError("HolePatcherGameRule: no game core; the game does not start its spawners");
        return;
    }
    // The callback captures this, so the subscription is tied to the component's destruction.
    gameCore->state.Subscribe([this](const GameState& value) { ObserveGameState(static_cast<int>(value)); })
        .AddTo(destroyCancellationToken());
}

void HolePatcherGameRule::ObserveGameState(int value) {
    switch (static_cast<GameState>(value)) {
        case GameState::Setup:
            Invoke("EnableSetupScreen", delayBeforeSetupAppear);
            break;
        case GameState::Playing:
            for (engine::Ref<QuadrantSpawnManager>& spawner : playerSpawnManagers) {
                if (spawner) spawner->StartSpawn();
            }
            break;
        case GameState::Ending:
            EndGame();
            break;
        default:
            break;
    }
}

void HolePatcherGameRule::EnableSetupScreen() {
    if (setupOverlay) setupOverlay->SetActive(true);
}

void HolePatcherGameRule::EndGame() {
    if (!hasCapturedThumbnail) {
        if (gameCore && gameCore->thumbnailCapturer) {
            gameCore->thumbnailCapturer->doRawThumbnailCaptureWithSize.Publish(Fizzmoor::Common::SceneCapturer::Size::P720);
        }
        // Set even when no capturer exists, so a repeated EndGame does not try again.
        hasCapturedThumbnail = true;
    }
    // Drops a setup overlay still waiting for its delay if the game ends first.
    CancelInvoke();
    for (engine::Ref<QuadrantSpawnManager>& spawner : playerSpawnManagers) {
        if (spawner) spawner->EndGame();
    }
}

void HolePatcherGameRule::HandleTimesUp() { WaitThenSetGameEnding().Forget("HolePatcherGameRule.HandleTimesUp"); }

engine::Task<void> HolePatcherGameRule::WaitThenSetGameEnding() {
    co_await engine::Delay(kTimesUpDelay, destroyCancellationToken());
    if (!gameCore) co_return;
    // Read after the wait, because the core may have moved on meanwhile; writing Ending over Ended
    // would take it backwards.
    const GameState state = gameCore->state.Value();
    if (state == GameState::Ending || state == GameState::Ended) co_return;
    gameCore->state = GameState::Ending;
}

}  // namespace Fizzmoor::PortholePatch
