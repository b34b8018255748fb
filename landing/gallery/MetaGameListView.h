#pragma once

#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/IOnLocaleChangedListener.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/util/GameId.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"
#include "landing/carousel/GalleryItemView.h"
#include "landing/carousel/GallerySelectionManager.h"
#include "landing/gallery/PartyMetaGameTile.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {

// The landing's root screen: one game tile on each item of the swipe carousel, the centred tile's
// short instruction in the intro label, a settings button and a task button. Keeps keyboard and
// remote focus in step with the carousel, plays the unlock sequence of tiles that became
// unlockable, and publishes taps of unlocked tiles (`onTapTile`) and of settings (`onTapSettings`).
// Main thread.
class MetaGameListView : public View, public IOnLocaleChangedListener {
public:
    static constexpr const char* kUnknownTileGame = "MetaGameListView: the configured tile names no known game: ";
    static constexpr const char* kDefaultTileOutOfRange = "MetaGameListView: the default tile override {0} is not a tile index; using the normal default";
    static constexpr float kNoticeSeconds = 1.4f;

    // A tile template and the meta game it carries (the configuration's tile list names games).
    struct TileTemplate {
        GameId game = GameId::Placeholder;
        engine::Prefab tile;
    };

    engine::Ref<engine::ui::Text> introLabel;
    engine::Ref<GallerySelectionManager> manager;
    engine::Ref<engine::ui::Button> settingsButton;
    std::vector<TileTemplate> allMetaGameTiles;
    engine::Ref<engine::GameObject> taskIntroAnimation;
    engine::Ref<engine::GameObject> taskButton;
    bool isRematching = false;
    // The notice bubble of a blocked feature ("IsShowingNotification").
    engine::Ref<engine::GameObject> noticeBubble;
    bool isShowingNotice = false;
    AsyncMessageBroker<EmptyMessage> onTapSettings;
    AsyncMessageBroker<engine::Ref<PartyMetaGameTile>> onTapTile;
    engine::Ref<engine::ui::EventSystem> eventSystem;
    std::map<int, engine::Ref<PartyMetaGameTile>> tileMappings;
    std::vector<std::pair<engine::Ref<GalleryItemView>, engine::Ref<PartyMetaGameTile>>> unlockableTiles;
    bool viewIsVisible = false;
    bool isStarted = false;
    bool hasSetupKeyboardListeners = false;
    engine::Ref<PartyMetaGameTile> selectedTile;
    // Whether the task system offers a task now; none: never.
    std::function<bool()> shouldIntroduceTaskButton;

    GallerySelectionManager* galleryManager() const { return manager.get(); }

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;
    bool OnBackPressed() override { return false; }

    void UpdateGalleryInteractionStatus(bool interactable);
    void UpdateScreenInteraction(bool isInteractable);
    void CheckAvailableTask();
    void TaskIntroAnimationDidComplete();
    void OnTapSettings();
    void HandleSelectedItem(int index, bool isCenter);
    void HandleQuickItemIndex(int oldIndex, int newIndex);
    void HandleConfirmedItemIndex(int oldIndex, int newIndex);
    PartyMetaGameTile* GetTileAndCache(int index);
    void AddUnlockableTile(std::pair<engine::Ref<GalleryItemView>, engine::Ref<PartyMetaGameTile>> pair);
    void HandleUnlockTiles();
    void UnlockTilesIfNeeded(std::function<void()> completion);
    void OnTileSubmitted(int tileIndex);
    engine::Task<void> UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr textSettings) override;

private:
    void HandleVisibleGameTiles();
    void SetupButtons();
    void SetupKeyboardListeners();
    void ShowFeatureBlocked();
    engine::Task<void> RunUnlock(std::function<void()> completion);
    engine::Task<void> HideNoticeLater();

    int localeRefresh_ = 0;
};

}  // namespace Fizzmoor::Common
