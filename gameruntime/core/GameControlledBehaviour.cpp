/*
 * Turns each state from the game-state channel into a call to one virtual hook, so subclasses
 * override just the states they need.
 */
#include "gameruntime/core/GameControlledBehaviour.h"

#include "engine/base/Log.h"
#include "gameruntime/eventbus/GameStateChannel.h"

#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

void GameControlledBehaviour::OnCreated() {
    if (!gameStateChannel) {
        engine::LogError(kMissingChannelError);
        return;
    }
    // The current state arrives during this call, so a subclass hook can run before the rest of
    // its own OnCreated.
    gameStateChannel->gameState.Subscribe([this](const GameState& value) { HandleState(value); })
        .AddTo(destroyCancellationToken());
}

void GameControlledBehaviour::HandleState(GameState value) {
    currentGameState = value;
    switch (value) {
        case GameState::Initializing: GameIsInitializing(); return;
        case GameState::Setup: GameIsInSetup(); return;
        case GameState::Playing: GameIsPlaying(); return;
        case GameState::CountingDown: GameIsCountingDown(); return;
        case GameState::Ending: GameIsEnding(); return;
        case GameState::Ended: GameIsEnded(); return;
    }
    // Reached by values outside the enum alone; currentGameState already holds the bad value.
    throw std::out_of_range("state: " + std::to_string(static_cast<int32_t>(value)));
}

}  // namespace Fizzmoor::Common
