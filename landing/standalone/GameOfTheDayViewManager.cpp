/*
 * Runs the landing side of the day's game. On start it takes the game from its tile's loader and
 * hands over to that game's scene; when the game exits, it records a quit or a completion, closes
 * the scene and then all views. With no game, or one that fails to start, it records a quit and
 * closes the views straight away.
 */
#include "landing/standalone/GameOfTheDayViewManager.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/gallery/TimeLimitedGameLoader.h"
#include "landing/standalone/StandaloneGameHandOff.h"

namespace Fizzmoor::Common {

engine::Prefab GameOfTheDayViewManager::Template() {
    return engine::Prefab{"GameOfTheDayViewManager", [](engine::GameObject& root) {
        engine::ui::RectTransform::Of(root);
        root.AddComponent<engine::ui::Canvas>();
        root.AddComponent<GameOfTheDayViewManager>();
    }};
}

GameId GameOfTheDayViewManager::TileGameId() const {
    PartyMetaGameTile* owner = tile.get();
    // With no tile, or a tile without a game, the general id is used so that a quit can still be
    // recorded.
    return owner && owner->game ? owner->game->id : GameId::GameOfTheDay;
}

void GameOfTheDayViewManager::OnStarted() {
    ViewManager::OnStarted();
    PartyMetaGameTile* owner = tile.get();
    if (owner) {
        if (TimeLimitedGameLoader* loader = owner->timeLimitedGameLoader.get()) gameForToday = loader->gameForToday;
    }
    if (gameForToday) {
        OpenMiniGameScene(gameForToday).Forget("game of the day");
        return;
    }
    // Nothing to play: the record ends and the landing takes over at once.
    engine::LogError(kNoGameError);
    if (PartyMetagameAnalyticsTracker* tracker = PartyMetagameAnalyticsTracker::Instance()) {
        tracker->TrackQuitMetagame(TileGameId());
    }
    CloseAllViews(true).Forget("game of the day without a game");
}

engine::Task<void> GameOfTheDayViewManager::OpenMiniGameScene(std::shared_ptr<ActivityBase> miniGame) {
    // The manager can be destroyed while the scene loads or the game runs, so both the exit
    // handler and the code after the await test this Ref first.
    engine::Ref<GameOfTheDayViewManager> self(this);
    StandaloneGameHandOff::ExitHandler onExit = [self](bool isEndedByUser) {
        if (self) self->CompleteGameOfTheDay(isEndedByUser).Forget("game of the day end");
    };
    engine::Task<bool> open = StandaloneGameHandOff::Open(*this, miniGame, std::move(onExit));
    const bool running = co_await open;
    // A true result needs nothing more here: the end of the game arrives later through onExit.
    if (!running && self) {
        if (PartyMetagameAnalyticsTracker* tracker = PartyMetagameAnalyticsTracker::Instance()) {
            tracker->TrackQuitMetagame(self->TileGameId());
        }
        co_await self->CloseAllViews(true);
    }
}

engine::Task<void> GameOfTheDayViewManager::CompleteGameOfTheDay(bool isEndedByUser) {
    if (PartyMetagameAnalyticsTracker* tracker = PartyMetagameAnalyticsTracker::Instance()) {
        if (isEndedByUser) {
            tracker->TrackQuitMetagame(TileGameId());
        } else {
            tracker->TrackEndMetagameAndReset(kMetagameCompleted);
        }
    }
    // The landing is switched on and the game's scene unloaded before the views close.
    co_await StandaloneGameHandOff::Close(*this, gameForToday);
    co_await CloseAllViews(true);
}

}  // namespace Fizzmoor::Common
