/*
 * Answers questions about an agent by switching over the enumeration: its slot, whether it is a
 * player, its label key and its half of the play area. The switches have no default branch, so
 * control that leaves one reaches the shared Unknown helper, which throws with the numeric value
 * in its message.
 */
#include "gameruntime/definitions/PlayerExtensions.h"

#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {
namespace {

[[noreturn]] void Unknown(Agent agent) {
    throw std::invalid_argument("agent: unknown value " + std::to_string(static_cast<int32_t>(agent)));
}

}  // namespace

int PlayerExtensions::Index(Agent agent) {
    switch (agent) {
        case Agent::PlayerOne: return 0;
        case Agent::PlayerTwo: return 1;
        case Agent::Environment: return -1;
    }
    Unknown(agent);
}

bool PlayerExtensions::IsPlayer(Agent agent) {
    switch (agent) {
        case Agent::PlayerOne:
        case Agent::PlayerTwo: return true;
        case Agent::Environment: return false;
    }
    Unknown(agent);
}

CustomLabel::Key PlayerExtensions::AsCustomLabelKey(Agent agent) {
    switch (agent) {
        case Agent::PlayerOne: return CustomLabel::Key::Player1;
        case Agent::PlayerTwo: return CustomLabel::Key::Player2;
        // Environment has no label key, so it leaves the switch and throws like an unlisted value.
        case Agent::Environment: break;
    }
    Unknown(agent);
}

std::pair<glm::vec2, glm::vec2> PlayerExtensions::WorldSpaceLimits(Agent agent, glm::vec2 margins) {
    switch (agent) {
        case Agent::PlayerOne:
            // The halves mirror each other: margins (1, 0.5) give player one (-8.6, 0.5) to (-1,
            // 10.3) and player two (1, 0.5) to (8.6, 10.3).
            return {{margins.x - kPlayAreaHalfWidth, margins.y}, {-margins.x, kPlayAreaHeight - margins.y}};
        case Agent::PlayerTwo:
            return {{margins.x, margins.y}, {kPlayAreaHalfWidth - margins.x, kPlayAreaHeight - margins.y}};
        case Agent::Environment: break;
    }
    Unknown(agent);
}

std::vector<std::pair<std::string, Agent>> PlayerExtensions::GetPlayerAgentDropdownOptions() {
    return {{"Player One", Agent::PlayerOne}, {"Player Two", Agent::PlayerTwo}};
}

}  // namespace Fizzmoor::Common
