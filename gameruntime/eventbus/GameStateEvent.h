#pragma once

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// The three events the game core publishes on the scene event bus; the event id is the member name.
enum class GameStateEvent : int32_t { OnGameDidStart = 0, OnGameCountingDown = 1, OnGameEnding = 2 };

// "OnGameDidStart", "OnGameCountingDown", "OnGameEnding"; the number as text otherwise.
std::string ToString(GameStateEvent event);

}  // namespace Fizzmoor::Common
