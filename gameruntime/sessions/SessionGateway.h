#pragma once

#include "foundation/analytics/Session.h"

#include <memory>
#include <string>

namespace Fizzmoor::Common {

// Where finished sessions are saved: the backend gateway in the app, a recording fake in tests.
// Each call starts one save and returns at once; the save runs on its own and its answer is not
// looked at. A call throws only when the save cannot even be started.
class SessionGateway {
public:
    virtual ~SessionGateway() = default;

    virtual void StartCreateSession(const Session& session, const std::string& gameId) = 0;
    virtual void StartCreateBattleSession(const Session& session, const std::string& gameId) = 0;

    // The gateway the session controllers use; the backend one unless replaced.
    static SessionGateway& Current();
    // nullptr: back to the backend gateway.
    static void SetCurrent(std::shared_ptr<SessionGateway> gateway);
};

}  // namespace Fizzmoor::Common
