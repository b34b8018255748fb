#pragma once

#include "gameruntime/definitions/Agent.h"
#include "gameruntime/definitions/CustomLabel.h"

#include <glm/vec2.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {

// Agent conversions. Each throws std::invalid_argument for a value outside the enumeration.
class PlayerExtensions {
public:
    // The pose slot: PlayerOne 0, PlayerTwo 1, Environment -1.
    static int Index(Agent agent);
    static bool IsPlayer(Agent agent);
    // Player1 or Player2; Environment throws too.
    static CustomLabel::Key AsCustomLabelKey(Agent agent);
    // (minimum corner, maximum corner) in world units of the player's half of the 19.2 x 10.8 play
    // area (x from -9.6 to 9.6, y from 0 to 10.8; player one x <= 0), inset by `margins`.
    // Environment throws too.
    static std::pair<glm::vec2, glm::vec2> WorldSpaceLimits(Agent agent, glm::vec2 margins);
    // The choices of the scene editor's player picker, in order: "Player One", "Player Two".
    static std::vector<std::pair<std::string, Agent>> GetPlayerAgentDropdownOptions();

    static constexpr float kPlayAreaHalfWidth = 9.6f;
    static constexpr float kPlayAreaHeight = 10.8f;
};

}  // namespace Fizzmoor::Common
