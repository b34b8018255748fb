/*
 * Runs the collection from its list to a game and back. At the start it creates the list, hands it
 * the tile's games and subscribes to its taps, then opens it. A tapped game passes through the
 * camera permission and StandaloneGameHandOff::Open, whose exit handler later closes the game and
 * shows the list again. The flag isAwaitingGameSceneOpen turns away further taps meanwhile, and
 * EndRecord closes the analytics record once. The coroutines check an engine::Ref to the manager
 * after waiting, as it may be destroyed in between.
 */
#include "landing/collection/MiniGameCollectionViewManager.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/standalone/StandaloneGameHandOff.h"

#include <typeindex>

namespace Fizzmoor::Common {

std::vector<ViewManager::TemplateField> MiniGameCollectionViewManager::TemplateFields() const {
    return {{std::type_index(typeid(PartyMiniGameSelectionView)), &miniGameSelectionView}};
}

void MiniGameCollectionViewManager::OnStarted() {
    ViewManager::OnStarted();
    // Without a usable list there is nothing to show, so this failure and the one below end the
    // record before they close all views.
    if (!miniGameSelectionView.build) {
        engine::LogError("MiniGameCollectionViewManager: no list template; back to the landing");
        EndRecord();
        CloseAllViews(true).Forget("collection without a list");
        return;
    }
    engine::GameObject& object = engine::Instantiate(miniGameSelectionView, &gameObject());
    PartyMiniGameSelectionView* list = object.GetComponent<PartyMiniGameSelectionView>();
    if (!list) {
        engine::LogError("MiniGameCollectionViewManager: the list template " + miniGameSelectionView.name +
                         " carries no PartyMiniGameSelectionView");
        engine::Destroy(&object);
        EndRecord();
        CloseAllViews(true).Forget("collection without a list");
        return;
    }
    selectionView = list;
    // Tile and games are set before OpenList, so the list has them when it opens. Without a tile
    // the games stay as the list had them.
    list->tile = tile;
    if (PartyMetaGameTile* owner = tile.get()) list->miniGames = owner->miniGames;
    engine::Ref<MiniGameCollectionViewManager> self(this);
    engine::CancellationToken lifetime = destroyCancellationToken();
    list->onTapStart.Subscribe(
        [self](const std::shared_ptr<ActivityBase>& game) {
            if (!self || self->isAwaitingGameSceneOpen || !game) return;
            self->OpenMiniGameScene(game).Forget("collection game start");
        },
        lifetime);
    // The list can go before the manager does, so it is checked separately before it is closed.
    engine::Ref<PartyMiniGameSelectionView> listRef(list);
    list->onTapClose.Subscribe(
        [self, listRef](const EmptyMessage&) {
            if (!self) return;
            self->EndRecord();
            if (listRef) self->CloseView(listRef.get()).Forget("collection list close");
        },
        lifetime);
    // The back key closes the list through the view framework; the record ends all the same.
    list->onBackKey.Subscribe(
        [self](const EmptyMessage&) {
            if (self) self->EndRecord();
        },
        lifetime);
    OpenList().Forget("collection list");
}

engine::Task<void> MiniGameCollectionViewManager::OpenList() {
    engine::Ref<PartyMiniGameSelectionView> list = selectionView;
    if (list) co_await OpenView(list.get(), true);
}

void MiniGameCollectionViewManager::EndRecord() {
    // The close button and the back key can both lead here. The flag is set before the tracker is
    // looked up, so a missing tracker is logged only once too.
    if (hasEndedRecord_) return;
    hasEndedRecord_ = true;
    if (PartyMetagameAnalyticsTracker* tracker = PartyMetagameAnalyticsTracker::Instance()) {
        tracker->TrackEndMetagameAndReset(kBackButton);
    } else {
        engine::LogError("MiniGameCollectionViewManager: no metagame tracker runs; the collection's end is not recorded");
    }
}

void MiniGameCollectionViewManager::ShowListAgain() {
    // Publishes the visible event by hand to the view on top; with no view open nothing happens.
    if (View* top = TopView()) top->onViewVisible.Publish({});
}

engine::Task<void> MiniGameCollectionViewManager::OpenMiniGameScene(std::shared_ptr<ActivityBase> miniGame) {
    isAwaitingGameSceneOpen = true;
    engine::Ref<MiniGameCollectionViewManager> self(this);
    // A set permissions member takes the place of the shared instance.
    PermissionsManager& camera = permissions ? *permissions : PermissionsManager::instance();
    engine::Task<PermissionsManager::PermissionState> ask = camera.ResolveCameraPermission();
    const PermissionsManager::PermissionState answer = co_await ask;
    if (!self) co_return;
    if (answer != PermissionsManager::PermissionState::Granted) {
        engine::LogError(kCameraDenied);
        try {
            co_await self->OpenCameraPermissionsAlert();
        } catch (const engine::OperationCanceledException&) {
            // Cancellation goes on to the caller. Other errors are logged, and the list then
            // accepts taps again.
            throw;
        } catch (const std::exception& error) {
            engine::LogError(std::string("MiniGameCollectionViewManager: the camera alert did not open: ") + error.what());
        }
        if (self) self->isAwaitingGameSceneOpen = false;
        co_return;
    }
    // The handler holds the game by shared pointer, so the game is still there when the exit is
    // reported, long after this coroutine has ended.
    StandaloneGameHandOff::ExitHandler onExit = [self, miniGame](bool isEndedByUser) {
        if (self) self->BackToMiniGameCollectionView(miniGame, isEndedByUser).Forget("collection game end");
    };
    engine::Task<bool> open = StandaloneGameHandOff::Open(*this, miniGame, std::move(onExit));
    const bool running = co_await open;
    if (!self) co_return;
    // A game that could not start leaves the players at the list.
    if (!running) self->ShowListAgain();
    // Cleared whether or not the game started, so that the next tap on the list is taken.
    self->isAwaitingGameSceneOpen = false;
}

engine::Task<void> MiniGameCollectionViewManager::BackToMiniGameCollectionView(std::shared_ptr<ActivityBase> miniGame,
                                                                                bool isEndedByUser) {
    engine::Ref<MiniGameCollectionViewManager> self(this);
    if (PartyMetagameAnalyticsTracker* tracker = PartyMetagameAnalyticsTracker::Instance()) {
        // The result is recorded before the game is closed, and only while the tracker holds
        // collection values.
        if (miniGame && tracker->GetActiveTracker<PartyMetagameAnalyticsTracker::MiniGameCollectionTrackingValues>()) {
            tracker->SetGamePlayed(miniGame->id, isEndedByUser);
        }
    }
    co_await StandaloneGameHandOff::Close(*this, miniGame);
    if (self) self->ShowListAgain();
}

}  // namespace Fizzmoor::Common
