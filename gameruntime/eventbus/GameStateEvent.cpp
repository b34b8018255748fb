/*
 * Turns a game state event into the text that serves as its event id; a value outside the
 * enumeration, such as 7, becomes "7".
 */
#include "gameruntime/eventbus/GameStateEvent.h"

namespace Fizzmoor::Common {

std::string ToString(GameStateEvent event) {
    switch (event) {
        case GameStateEvent::OnGameDidStart: return "OnGameDidStart";
        case GameStateEvent::OnGameCountingDown: return "OnGameCountingDown";
        case GameStateEvent::OnGameEnding: return "OnGameEnding";
    }
    return std::to_string(static_cast<int32_t>(event));
}

}  // namespace Fizzmoor::Common
