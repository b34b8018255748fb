#pragma once

#include "engine/base/Cancellation.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "gameruntime/eventbus/RBEvent.h"

#include <memory>

namespace Fizzmoor::Common {

// The event bus of one scene, shared (by shared pointer) between the game core, every trigger and
// every handler. Publishing does not look at isReady: triggers and handlers test it themselves.
// Main thread.
class RBGameEventChannel {
public:
    using EventRef = std::shared_ptr<RBEvent>;

    static constexpr const char* kLogPrefix = "[Game Event] Type: $";

    // Open. A new channel starts open; a game core closes it at its start, opens it on entering
    // Playing and closes it once "OnGameEnding" has been published.
    bool isReady = true;
    // Events travel by reference: subscribers receive the publisher's own record.
    AsyncMessageBroker<EventRef> gameEventChannel;
    // Ends the channel's own log subscription; cancelled and dropped when the channel is destroyed.
    std::unique_ptr<engine::CancellationSource> cts = std::make_unique<engine::CancellationSource>();

    // Waking: subscribes to its own broker and logs every event as "[Game Event] Type: $" followed
    // by the name of its trigger type.
    RBGameEventChannel();
    ~RBGameEventChannel();
    RBGameEventChannel(const RBGameEventChannel&) = delete;
    RBGameEventChannel& operator=(const RBGameEventChannel&) = delete;

    void Publish(const EventRef& event) { gameEventChannel.Publish(event); }
    // Publishes a new record with this id and every other field at its default; returns it.
    EventRef PublishNew(std::string eventId);
};

}  // namespace Fizzmoor::Common
