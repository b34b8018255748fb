/*
 * Drives the turns as a loop of StartTurn and FinishTurn, with a named delayed call as the clock
 * of timed turns. The optional awaitingEndTurn is the guard between them: it is filled once a turn
 * has started and emptied before its end is announced, so one turn cannot end twice. Both ways to
 * end a turn fire their own listeners and then meet in FinishTurn, which starts the next turn or
 * sets the core to Ending.
 */
#include "gameruntime/core/TurnBasedMinigameController.h"

#include "gameruntime/core/PartyGameCore.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"

namespace Fizzmoor::Common {

TurnBasedMinigameController::TurnBasedMinigameController() {
    RegisterInvokable(kStartController, [this] { StartController(); });
    RegisterInvokable(kEndCurrentTurnByTime, [this] { EndCurrentTurnByTime(); });
}

void TurnBasedMinigameController::Fire(const std::vector<std::function<void()>>& listeners) {
    // A copy: a listener may change the scene's lists.
    const std::vector<std::function<void()>> copy = listeners;
    for (const auto& listener : copy) {
        if (listener) listener();
    }
}

void TurnBasedMinigameController::GameIsPlaying() {
    if (startTiming == ControllerStartTiming::GameStateIsPlaying) Invoke(kStartController, delayBeforeControllerStarts);
}

void TurnBasedMinigameController::StartController() {
    if (turns.empty()) {
        engine::LogError(kNoTurnsError);
        return;
    }
    StartTurn(currentTurnIndex, 0.0f).Forget("TurnBasedMinigameController.StartTurn");
}

engine::Task<> TurnBasedMinigameController::StartTurn(int32_t index, float delaySeconds) {
    if (delaySeconds > 0.0f) co_await engine::Delay(delaySeconds, destroyCancellationToken());
    if (index < 0 || index >= static_cast<int32_t>(turns.size())) {
        engine::LogError("TurnBasedMinigameController: no turn " + std::to_string(index) + " of " +
                         std::to_string(turns.size()));
        co_return;
    }
    const TurnDefinition& turn = turns[static_cast<size_t>(index)];
    for (const auto& object : turn.activatedObjects) {
        if (object) object->SetActive(true);
    }
    Fire(turn.onTurnStarted);
    // The scene's list may have changed inside the listeners.
    if (index >= static_cast<int32_t>(turns.size())) co_return;
    // Looked up again because a listener that changed the list may have left the reference above
    // dangling. The copy lets the running turn finish with its own settings whatever happens to
    // the list.
    awaitingEndTurn = turns[static_cast<size_t>(index)];
    if (awaitingEndTurn->turnEndTiming == TurnDefinition::TurnEndTiming::TimeBased) {
        Invoke(kEndCurrentTurnByTime, awaitingEndTurn->turnDuration);
    }
}

void TurnBasedMinigameController::EndTurn() {
    if (!awaitingEndTurn) {
        engine::LogWarning(kNotAwaitingWarning);
        return;
    }
    // Without this, a ten-second turn ended by hand after four seconds would leave a call behind
    // that could cut the next turn short.
    CancelInvoke(kEndCurrentTurnByTime);
    Fire(onTurnEndByManual);
    FinishTurn();
}

void TurnBasedMinigameController::EndCurrentTurnByTime() {
    if (!awaitingEndTurn) return;
    Fire(onTurnEndByTimer);
    FinishTurn();
}

void TurnBasedMinigameController::FinishTurn() {
    if (!awaitingEndTurn) return;  // a listener above ended it already
    // Taken out before any end listener runs, so an EndTurn called from one of them only logs the
    // warning.
    const TurnDefinition turn = std::move(*awaitingEndTurn);
    awaitingEndTurn.reset();
    for (const auto& object : turn.deactivatedObjectsOnEnd) {
        if (object) object->SetActive(false);
    }
    Fire(turn.onTurnEnded);
    const int32_t count = static_cast<int32_t>(turns.size());
    // With three turns, the end of index 2 finishes the game, or wraps to (2 + 1) % 3 = 0 when
    // repeating. The comparison also holds if a listener has shortened the list.
    if (count == 0 || (!repeat && currentTurnIndex >= count - 1)) {
        CancelInvoke();
        if (gameCore) gameCore->state.SetValue(GameState::Ending);
        return;
    }
    currentTurnIndex = (currentTurnIndex + 1) % count;
    StartTurn(currentTurnIndex, turn.pauseOnTurnEnded).Forget("TurnBasedMinigameController.StartTurn");
}

void TurnBasedMinigameController::OnDestroyed() { CancelInvoke(kStartController); }

}  // namespace Fizzmoor::Common
