/*
 * Runs the scene's event bus: the channel logs its own traffic through an ordinary subscription.
 */
#include "gameruntime/eventbus/RBGameEventChannel.h"

#include "engine/base/Log.h"

namespace Fizzmoor::Common {

RBGameEventChannel::RBGameEventChannel() {
    gameEventChannel.Subscribe(
        [](const EventRef& event) {
            if (event) engine::LogInfo(kLogPrefix + ToString(event->type));
        },
        cts->Token());
}

// Cancelling comes before the release, and the broker member still exists while this body runs.
RBGameEventChannel::~RBGameEventChannel() {
    if (cts) {
        cts->Cancel();
        cts.reset();
    }
}

RBGameEventChannel::EventRef RBGameEventChannel::PublishNew(std::string eventId) {
    auto event = std::make_shared<RBEvent>(std::move(eventId));
    gameEventChannel.Publish(event);
    return event;
}

}  // namespace Fizzmoor::Common
