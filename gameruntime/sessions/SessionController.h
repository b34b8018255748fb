#pragma once

#include "engine/core/Component.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/analytics/Session.h"
#include "foundation/messaging/AsyncMessageBroker.h"

#include <memory>

namespace Fizzmoor::Common {

// Makes the play session of a scene when play starts, announces its start and end to listeners in
// the scene and saves it when it ends, without waiting for the backend. Main thread.
class SessionController : public engine::Component {
public:
    struct SessionCreatedEvent {
        std::shared_ptr<Session> session;
    };
    struct SessionEndedEvent {
        std::shared_ptr<Session> session;
        bool isEndedCompletely = false;
        bool isRestart = false;
    };

    AsyncMessageBroker<SessionCreatedEvent> sessionCreated;
    AsyncMessageBroker<SessionEndedEvent> sessionEnded;

    // A new session of activity.id started now, with a new local id. hasVideo is true only when
    // saving is on and `isRecordingEnabled` says the game's recording runs (a record must not claim
    // a video that is never made). Logs "SessionController: create session, ..." and publishes
    // sessionCreated.
    virtual std::shared_ptr<Session> CreateSession(const ActivityBase& activity, bool isRecordingEnabled = false);
    // Publishes sessionEnded; subclasses call this first.
    virtual void EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely, bool isRestart);

    // The local time now, with the local offset from UTC (the app clock's UTC time).
    static platform::graphql::DateTimeOffset LocalNow();

protected:
    // Starts the save and logs a failure to start it as "Failed to save session: " + message;
    // never throws.
    static void SaveSession(const Session& session, bool battle);
};

}  // namespace Fizzmoor::Common
