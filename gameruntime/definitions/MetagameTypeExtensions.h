#pragma once

#include "foundation/util/GameId.h"
#include "gameruntime/definitions/MetagameType.h"

#include <string>

namespace Fizzmoor::Common {

// Analytics names of the meta-game kinds and the kind of a tile's game.
class MetagameTypeExtensions {
public:
    // Always "metagame_type".
    static std::string GetAnalyticsKey(MetagameType type);
    // The member name for QuickMatch to GameOfTheDay; "Unknown" for every other value.
    static std::string GetAnalyticsValue(MetagameType type);
    // FirstToFive, QuickDemo, MiniGameCollection and GameOfTheDay name their kinds; any other is Unknown.
    static MetagameType GetMetagameTypeFromGameId(GameId gameId);
};

}  // namespace Fizzmoor::Common
