#pragma once

#include "engine/async/Task.h"
#include "foundation/analytics/ActivityBase.h"

#include <functional>
#include <memory>
#include <string>

namespace Fizzmoor::Common {

class BaseMetaGameViewManager;

// The hand-off of one mini-game scene for a standalone play (collection, game of the day): the
// manager, its presenter and the event system go off, the game's scene is loaded on top of the
// landing and made active, screen recording is switched off and the game runs its own
// body-positioning setup. No match score, highlight recorder or stop-alert choice is passed.
// Main thread.
class StandaloneGameHandOff {
public:
    using Game = std::shared_ptr<const ActivityBase>;
    // Called once per exit of the game with its stop flag, read when the exit fires.
    using ExitHandler = std::function<void(bool isEndedByUser)>;

    static constexpr const char* kNoCoreError = "PartyGameCore not found";
    static constexpr const char* kNoUiManagerError = "PartyGameUIManager not found";

    // True when the game runs; false when its scene failed to load or holds no game core or UI
    // manager: the landing is then switched on again and a loaded scene unloaded (logged).
    static engine::Task<bool> Open(BaseMetaGameViewManager& manager, Game game, ExitHandler onExit);
    // After the game: the landing back on, the game's scene unloaded (a failed unload is logged).
    static engine::Task<void> Close(BaseMetaGameViewManager& manager, Game game);
};

}  // namespace Fizzmoor::Common
