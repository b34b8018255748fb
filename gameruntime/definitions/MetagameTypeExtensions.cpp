/*
 * Maps meta-game kinds to their names for analytics and game ids to kinds, with Unknown as the
 * fallback in both mappings.
 */
#include "gameruntime/definitions/MetagameTypeExtensions.h"

namespace Fizzmoor::Common {

std::string EnumName(MetagameType type) {
    switch (type) {
        case MetagameType::QuickMatch: return "QuickMatch";
        case MetagameType::Demo: return "Demo";
        case MetagameType::MiniGameCollection: return "MiniGameCollection";
        case MetagameType::GameOfTheDay: return "GameOfTheDay";
        // Leaves the switch to share the return below with values outside the enumeration. With no
        // default label, compilers can warn when a newly added member is not handled.
        case MetagameType::Unknown: break;
    }
    return "Unknown";
}

std::string MetagameTypeExtensions::GetAnalyticsKey(MetagameType) { return "metagame_type"; }

std::string MetagameTypeExtensions::GetAnalyticsValue(MetagameType type) { return EnumName(type); }

MetagameType MetagameTypeExtensions::GetMetagameTypeFromGameId(GameId gameId) {
    switch (gameId) {
        case GameId::FirstToFive: return MetagameType::QuickMatch;
        case GameId::QuickDemo: return MetagameType::Demo;
        case GameId::MiniGameCollection: return MetagameType::MiniGameCollection;
        case GameId::GameOfTheDay: return MetagameType::GameOfTheDay;
        default: return MetagameType::Unknown;
    }
}

}  // namespace Fizzmoor::Common
