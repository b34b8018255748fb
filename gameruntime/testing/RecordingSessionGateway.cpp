/*
 * Both starts check failWith first, then append a copy of their arguments to calls in call order,
 * with battle telling the two kinds apart.
 */
#include "gameruntime/testing/RecordingSessionGateway.h"

#include <stdexcept>

namespace Fizzmoor::Common {

void RecordingSessionGateway::StartCreateSession(const Session& session, const std::string& gameId) {
    if (failWith) throw std::runtime_error(*failWith);
    calls.push_back({false, gameId, session});
}

void RecordingSessionGateway::StartCreateBattleSession(const Session& session, const std::string& gameId) {
    if (failWith) throw std::runtime_error(*failWith);
    calls.push_back({true, gameId, session});
}

}  // namespace Fizzmoor::Common
