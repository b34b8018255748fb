#pragma once

#include "engine/core/Prefab.h"
#include "foundation/util/GameId.h"

#include <map>
#include <vector>

namespace Fizzmoor::Common {

// What other parts of the app add to the landing: the meta-game view manager template of each
// meta game (keyed by the tile's game: FirstToFive, QuickDemo, MiniGameCollection, GameOfTheDay)
// and details popups beyond the landing's own (the quick-match rounds popup). A meta game without
// a manager shows as a coming-soon tile.
struct PartyLandingContent {
    std::map<GameId, engine::Prefab> viewManagers;
    std::map<GameId, engine::Prefab> detailsPopups;
    // The only mini-games the party match tiles (quick match, demo) offer; empty: every playable one.
    std::vector<GameId> matchGames;
};

}  // namespace Fizzmoor::Common
