#pragma once

#include "engine/base/Cancellation.h"
#include "engine/reactive/ReactiveProperty.h"
#include "foundation/util/GameState.h"

#include <memory>

namespace Fizzmoor::Common {

// The scene's mirror of the game core's state, shared (by shared pointer) with every component that
// follows the state without a reference to the core. The core writes each state into it before it
// runs that state's own work. Main thread.
class GameStateChannel {
public:
    engine::ReactiveProperty<GameState> gameState{GameState::Initializing};
    // Cancelled when the channel is destroyed; bind subscriptions that must not outlive it.
    std::unique_ptr<engine::CancellationSource> cts = std::make_unique<engine::CancellationSource>();

    GameStateChannel() = default;
    ~GameStateChannel();
    GameStateChannel(const GameStateChannel&) = delete;
    GameStateChannel& operator=(const GameStateChannel&) = delete;
};

}  // namespace Fizzmoor::Common
