#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/permissions/PermissionsManager.h"
#include "landing/collection/PartyMiniGameSelectionView.h"
#include "landing/gallery/BaseMetaGameViewManager.h"

#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// The collection tile's meta game: shows the list of the tile's mini-games, asks for the camera
// when one is picked, plays it on its own on top of the landing (its own setup screen, no screen
// recording, no match) and comes back to the list when it is left. The list's back button and the
// back key end the collection's analytics record and close the list; with no view left the landing
// takes over. Main thread.
class MiniGameCollectionViewManager : public BaseMetaGameViewManager {
public:
    static constexpr const char* kBackButton = "back_button";
    static constexpr const char* kCameraDenied = "User did not grant camera permissions";

    engine::Prefab miniGameSelectionView;
    bool isAwaitingGameSceneOpen = false;
    // The camera permission's owner; none: the app's.
    PermissionsManager* permissions = nullptr;
    // The open list; none before the start.
    engine::Ref<PartyMiniGameSelectionView> selectionView;

    void OnStarted() override;
    std::vector<TemplateField> TemplateFields() const override;

    engine::Task<void> OpenMiniGameScene(std::shared_ptr<ActivityBase> miniGame);
    engine::Task<void> BackToMiniGameCollectionView(std::shared_ptr<ActivityBase> miniGame, bool isEndedByUser);

private:
    void EndRecord();
    void ShowListAgain();
    engine::Task<void> OpenList();

    bool hasEndedRecord_ = false;
};

}  // namespace Fizzmoor::Common
