#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "foundation/analytics/ActivityBase.h"
#include "landing/gallery/BaseMetaGameViewManager.h"

#include <memory>

namespace Fizzmoor::Common {

// Plays the day's game once, at once, and goes back to the landing when it is left. It opens no
// screen of its own. Main thread.
class GameOfTheDayViewManager : public BaseMetaGameViewManager {
public:
    static constexpr const char* kMetagameCompleted = "metagameCompleted";
    static constexpr const char* kNoGameError = "GameOfTheDayViewManager: the tile has no game for today; back to the landing";

    std::shared_ptr<ActivityBase> gameForToday;

    // Scene content: the manager on its own canvas object.
    static engine::Prefab Template();

    engine::Task<void> OpenMiniGameScene(std::shared_ptr<ActivityBase> miniGame);
    engine::Task<void> CompleteGameOfTheDay(bool isEndedByUser);

    void OnStarted() override;

private:
    GameId TileGameId() const;
};

}  // namespace Fizzmoor::Common
