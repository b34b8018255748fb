#pragma once

#include "gameruntime/definitions/Agent.h"
#include "gameruntime/definitions/CustomLabel.h"

namespace Fizzmoor::Common {

// Agent conversions. Each throws std::invalid_argument for a value outside the enumeration.
class PlayerExtensions {
public:
    // The pose slot: PlayerOne 0, PlayerTwo 1, Environment -1.
    static int Index(Agent agent);
    static bool IsPlayer(Agent agent);
    // Player1 or Player2; Environment throws too.
    static CustomLabel::Key AsCustomLabelKey(Agent agent);
};

}  // namespace Fizzmoor::Common
