/*
 * Cancels the channel's token on destruction, ending whatever is bound to it.
 */
#include "gameruntime/eventbus/GameStateChannel.h"

namespace Fizzmoor::Common {

GameStateChannel::~GameStateChannel() {
    if (cts) cts->Cancel();
}

}  // namespace Fizzmoor::Common
