#pragma once

#include <cstdint>
#include <stdexcept>

namespace Fizzmoor::Common {

// The state of one mini-game scene (the game core's state).
enum class GameState : int32_t { Initializing = 0, Setup = 1, Playing = 2, CountingDown = 3, Ending = 4, Ended = 5 };

class GameStateExtensions {
public:
    // Playing and CountingDown count as active. Throws std::invalid_argument for other values.
    static bool IsConsideredActive(GameState state) {
        switch (state) {
            case GameState::Playing:
            case GameState::CountingDown: return true;
            case GameState::Initializing:
            case GameState::Setup:
            case GameState::Ending:
            case GameState::Ended: return false;
        }
        throw std::invalid_argument("GameStateExtensions: unknown game state");
    }
};

}  // namespace Fizzmoor::Common
