#pragma once

#include "gameruntime/sessions/SessionGateway.h"

namespace Fizzmoor::Common {

// Saves through ParseGraphQLManager.instance: CreateSession and CreateBattleSession, subscribed and
// left to run (the gateway logs in anonymously first when needed).
class ParseSessionGateway : public SessionGateway {
public:
    void StartCreateSession(const Session& session, const std::string& gameId) override;
    void StartCreateBattleSession(const Session& session, const std::string& gameId) override;
};

}  // namespace Fizzmoor::Common
