#include "gameruntime/sessions/ParseSessionGateway.h"

#include "backend/gateway/ParseGraphQLManager.h"

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

std::shared_ptr<ParseGraphQLManager> Gateway() {
    auto gateway = ParseGraphQLManager::instance();
    if (!gateway) throw std::runtime_error("Failed to initialize ParseGraphQLManager.");
    return gateway;
}

// The save runs on its own: the subscription is dropped (which does not end it) and its answer,
// success or failure, is not looked at.
template <class Observable>
void RunUnobserved(const Observable& observable) {
    observable.Subscribe([](const auto&) {}, [](std::exception_ptr) {}, [] {});
}

}  // namespace

void ParseSessionGateway::StartCreateSession(const Session& session, const std::string& gameId) {
    RunUnobserved(Gateway()->CreateSession(session.localId, gameId, session.startTime, session.endTime,
                                           session.hasVideo, session.score));
}

void ParseSessionGateway::StartCreateBattleSession(const Session& session, const std::string& gameId) {
    RunUnobserved(Gateway()->CreateBattleSession(session.localId, gameId, session.startTime, session.endTime,
                                                 session.hasVideo, session.leftPlayerScore,
                                                 session.rightPlayerScore));
}

}  // namespace Fizzmoor::Common
