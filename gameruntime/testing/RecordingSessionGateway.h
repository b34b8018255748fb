#pragma once

#include "gameruntime/sessions/SessionGateway.h"

#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A gateway for tests: records every save it is asked to start and, when told to, throws from the
// start as a broken gateway would.
class RecordingSessionGateway : public SessionGateway {
public:
    struct Call {
        bool battle = false;
        std::string gameId;
        Session session;
    };

    std::vector<Call> calls;
    // When set, every start throws std::runtime_error with this message (after recording nothing).
    std::optional<std::string> failWith;

    void StartCreateSession(const Session& session, const std::string& gameId) override;
    void StartCreateBattleSession(const Session& session, const std::string& gameId) override;
};

}  // namespace Fizzmoor::Common
