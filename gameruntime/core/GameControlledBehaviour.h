#pragma once

#include "engine/core/Component.h"
#include "foundation/util/GameState.h"

#include <memory>

namespace Fizzmoor::Common {

class GameStateChannel;

// Base of scene components that follow the game state without a reference to the core: from its
// creation it listens to the scene's GameStateChannel, into which the core writes every state
// before acting on it. The current value arrives at once, then every assigned value. Main thread.
class GameControlledBehaviour : public engine::Component {
public:
    static constexpr const char* kMissingChannelError = "gameStateChannel is missing from GameControlledBehaviour";

    std::shared_ptr<GameStateChannel> gameStateChannel;
    // The last state received.
    GameState currentGameState = GameState::Initializing;

    // Subscribes for the component's lifetime; without a channel logs kMissingChannelError and
    // never receives states. Subclasses call this base.
    void OnCreated() override;

    // Called after currentGameState is set; nothing in the base.
    virtual void GameIsInitializing() {}
    virtual void GameIsInSetup() {}
    virtual void GameIsPlaying() {}
    virtual void GameIsCountingDown() {}
    virtual void GameIsEnding() {}
    virtual void GameIsEnded() {}

private:
    void HandleState(GameState value);
};

}  // namespace Fizzmoor::Common
