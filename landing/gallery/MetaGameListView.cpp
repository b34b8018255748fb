/*
 * Fills a swipe carousel with game tiles and turns its clicks and index changes into focus moves,
 * label text, published taps and unlock animations. Creation picks and instantiates the tiles,
 * sets the start index and attaches the carousel handlers; the start step then wires the buttons
 * and unlock messages of those tiles, so it depends on creation having run. Tiles ready to unlock
 * wait in `unlockableTiles`, which is worked through one tile at a time with screen input switched
 * off. Callbacks hold a Ref to the view and test it before use, because they can run after the
 * view is gone.
 */
#include "landing/gallery/MetaGameListView.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/localisation/LocalizationEntry.h"
#include "foundation/localisation/LocalizationManager.h"
#include "landing/carousel/VibrationManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {
namespace {

// The tile's game named by one record of the configuration's tile list: the game's member name,
// or an object with it under "game".
std::optional<GameId> ConfiguredGame(const nlohmann::json& record) {
    // The string "FirstToFive" and the object {"game": "FirstToFive"} lead to the same lookup. An
    // object without "game" leaves `name` on the object itself, which is not a string, so the
    // result is nullopt.
    const nlohmann::json* name = &record;
    if (record.is_object() && record.contains("game")) name = &record["game"];
    if (!name->is_string()) return std::nullopt;
    return GameIdMethods::StringToGameId(name->get<std::string>());
}

}  // namespace

void MetaGameListView::OnCreated() {
    View::OnCreated();
    // Runs before the handlers below are attached, so index changes raised while the carousel is
    // being filled do not reach them.
    HandleVisibleGameTiles();
    engine::Ref<MetaGameListView> self(this);
    if (manager) {
        // The click event is a single function slot, not a list, so the handler already there is
        // kept and called first; plain assignment would lose it.
        std::function<void(int, bool)> previous = manager->onItemsClickedEvent;
        manager->onItemsClickedEvent = [self, previous](int index, bool isCenter) {
            if (previous) previous(index, isCenter);
            if (self) self->HandleSelectedItem(index, isCenter);
        };
        manager->ConfirmedIndexChanged.Add([self](int oldIndex, int newIndex) {
            if (self) self->HandleConfirmedItemIndex(oldIndex, newIndex);
        }, this);
        manager->QuickIndexChanged.Add([self](int oldIndex, int newIndex) {
            if (self) self->HandleQuickItemIndex(oldIndex, newIndex);
        }, this);
    }
    // Until the start step has run, no tile can have reported itself through this view, so showing
    // only restores focus. Later showings play the waiting unlocks, and that path restores focus
    // when it finishes.
    onViewVisible.Subscribe([self](const EmptyMessage&) {
        if (!self) return;
        self->viewIsVisible = true;
        if (self->isStarted) self->HandleUnlockTiles();
        else self->ReSelectButtonOnViewVisible();
    }, destroyCancellationToken());
}

void MetaGameListView::HandleVisibleGameTiles() {
    // The cache is keyed by item index, so it has to go before the items are rebuilt.
    tileMappings.clear();
    if (!manager) return;
    manager->ClearAllItems();
    std::vector<TileTemplate> tiles = allMetaGameTiles;
    const GlobalConfig& config = GlobalConfig::instance();
    // A non-empty configured array replaces the full list and also sets the order; otherwise every
    // template is shown in its own order.
    if (config.overrideVisibleTiles && config.allMetaGameTiles.is_array() && !config.allMetaGameTiles.empty()) {
        std::vector<TileTemplate> configured;
        for (const nlohmann::json& record : config.allMetaGameTiles) {
            std::optional<GameId> game = ConfiguredGame(record);
            // An unreadable record leaves `game` empty and so matches nothing; it is then logged
            // and skipped like an unknown game.
            auto found = std::find_if(allMetaGameTiles.begin(), allMetaGameTiles.end(),
                                      [&](const TileTemplate& entry) { return game && entry.game == *game; });
            if (found == allMetaGameTiles.end()) {
                engine::LogError(std::string(kUnknownTileGame) + record.dump());
                continue;
            }
            configured.push_back(*found);
        }
        tiles = configured;
    }
    manager->autoGenerateItemsCount = static_cast<int>(tiles.size());
    manager->AutoGenerateItems();
    // The item count may differ from the tile count, and the smaller one keeps both indexings in
    // range: 5 tiles and 4 items give 4 pairs.
    const size_t pairs = std::min(tiles.size(), manager->items.size());
    for (size_t i = 0; i < pairs; ++i) {
        if (!manager->items[i] || !tiles[i].tile.build) continue;
        engine::GameObject& copy = engine::Instantiate(tiles[i].tile, &manager->items[i]->gameObject());
        engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(copy);
        rect.SetAnchorMin({0.5f, 0.5f});
        rect.SetAnchorMax({0.5f, 0.5f});
    }
    int index = 0;
    const int count = static_cast<int>(pairs);
    bool overridden = false;
    // With 4 pairs an override of 3 is accepted, while 4 or -1 is logged and falls through to the
    // search below.
    if (config.overrideDefaultSelectedTile) {
        const int wanted = config.overrideDefaultSelectedTileIndex;
        if (wanted >= 0 && wanted < count) {
            index = wanted;
            overridden = true;
        } else {
            engine::LogWarning(fmt::format(kDefaultTileOutOfRange, wanted));
        }
    }
    if (!overridden) {
        // The first FirstToFive tile becomes the start; without one, `index` stays 0.
        for (size_t i = 0; i < pairs; ++i) {
            if (tiles[i].game == GameId::FirstToFive) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    manager->start_level = index;
    selectedTile = GetTileAndCache(index);
}

void MetaGameListView::OnStarted() {
    View::OnStarted();
    AnalyticsManager::shared().UpdateDevIdentity();
    isStarted = true;
    SetupButtons();
    engine::Ref<MetaGameListView> self(this);
    // While the view is hidden, newly unlockable tiles are only queued; the next showing plays
    // them.
    onViewHidden.Subscribe([self](const EmptyMessage&) {
        if (self) self->viewIsVisible = false;
    }, destroyCancellationToken());
}

void MetaGameListView::SetupButtons() {
    if (settingsButton) RegisterHeaderButtonsToKeyboardController({settingsButton.get()});
    if (!manager) return;
    engine::Ref<MetaGameListView> self(this);
    // The item position `k` is at once the cache key, the keyboard sort order and the submitted
    // index. The focus handlers compare sort orders with carousel indices directly, so these must
    // stay the same number.
    for (int k = 0; k < static_cast<int>(manager->items.size()); ++k) {
        GalleryItemView* item = manager->items[static_cast<size_t>(k)].get();
        if (!item) continue;
        PartyMetaGameTile* tile = item->gameObject().GetComponentInChildren<PartyMetaGameTile>(true);
        if (!tile) continue;
        engine::Ref<GalleryItemView> itemRef(item);
        engine::Ref<PartyMetaGameTile> tileRef(tile);
        tile->canUnlock.Subscribe([self, itemRef, tileRef](const EmptyMessage&) {
            if (self) self->AddUnlockableTile({itemRef, tileRef});
        }, destroyCancellationToken());
        tileMappings[k] = tileRef;
        if (auto* selectable = tile->gameObject().GetComponentInChildren<engine::ui::Selectable>(true)) {
            RegisterButtonToKeyboardController(&selectable->gameObject(), k);
            // A selectable that is not a Button still takes keyboard focus, but gets no click
            // handler here.
            if (auto* button = dynamic_cast<engine::ui::Button*>(selectable)) {
                button->onClick.Add([self, k] {
                    if (self) self->OnTileSubmitted(k);
                }, this);
            }
        }
    }
    SetupKeyboardListeners();
}

void MetaGameListView::SetupKeyboardListeners() {
    // Reached from the start step and again after every unlock run; the flag prevents a second
    // subscription, which would handle each focus change twice.
    if (hasSetupKeyboardListeners) return;
    hasSetupKeyboardListeners = true;
    engine::Ref<MetaGameListView> self(this);
    onKeyboardControlButtonSelected.Subscribe([self](const KeyboardControlSelectable& selected) {
        // Focus changes are ignored while unlocks are queued, so they cannot pull the carousel
        // away from the tile being unlocked.
        if (!self || !self->manager || !self->unlockableTiles.empty()) return;
        // Focus that only followed the carousel moves nothing.
        if (selected.sortOrder == self->manager->CurrentQuickIndex()) return;
        self->manager->ShowItem(selected.sortOrder, true);
    }, destroyCancellationToken());
}

void MetaGameListView::OnDestroyed() {
    View::OnDestroyed();
    if (manager) {
        // Removes by owner, matching the `this` passed when the handlers were added.
        manager->ConfirmedIndexChanged.RemoveOwner(this);
        manager->QuickIndexChanged.RemoveOwner(this);
        manager->onItemsClickedEvent = nullptr;
    }
}

void MetaGameListView::UpdateGalleryInteractionStatus(bool interactable) {
    if (manager) manager->UpdateGalleryColliderState(interactable);
}

// Switches both input routes together: the event system object and the carousel's colliders.
// UpdateGalleryInteractionStatus changes only the colliders.
void MetaGameListView::UpdateScreenInteraction(bool isInteractable) {
    if (eventSystem) eventSystem->gameObject().SetActive(isInteractable);
    if (manager) manager->UpdateGalleryColliderState(isInteractable);
}

// Input goes off here and comes back in TaskIntroAnimationDidComplete, so that method must be
// called once the animation ends.
void MetaGameListView::CheckAvailableTask() {
    if (!shouldIntroduceTaskButton || !shouldIntroduceTaskButton()) return;
    UpdateScreenInteraction(false);
    if (taskIntroAnimation) taskIntroAnimation->SetActive(true);
}

void MetaGameListView::TaskIntroAnimationDidComplete() {
    UpdateScreenInteraction(true);
    if (taskIntroAnimation) taskIntroAnimation->SetActive(false);
    if (taskButton) taskButton->SetActive(true);
}

void MetaGameListView::OnTapSettings() {
    if (GlobalConfig::instance().showDemoBlockOnStoreAndSettings) {
        ShowFeatureBlocked();
        return;
    }
    onTapSettings.Publish({});
}

void MetaGameListView::ShowFeatureBlocked() {
    if (noticeBubble) noticeBubble->SetActive(true);
    // One timer serves repeated taps: a second tap 1.0 s after the first starts no new wait, and
    // the bubble still hides 1.4 s after the first.
    if (isShowingNotice) return;
    isShowingNotice = true;
    HideNoticeLater().Forget("MetaGameListView.ShowFeatureBlocked");
}

engine::Task<void> MetaGameListView::HideNoticeLater() {
    engine::CancellationToken lifetime = destroyCancellationToken();
    co_await engine::Delay(kNoticeSeconds, lifetime);
    isShowingNotice = false;
    if (noticeBubble) noticeBubble->SetActive(false);
}

void MetaGameListView::HandleSelectedItem(int index, bool isCenter) {
    if (!isCenter) return;
    PartyMetaGameTile* tile = GetTileAndCache(index);
    if (!tile) return;
    // Only an unlocked tile is published; a locked one shows its tip instead.
    if (tile->isUnlocked) onTapTile.Publish(engine::Ref<PartyMetaGameTile>(tile));
    else tile->ShowUnlockTip();
}

void MetaGameListView::HandleQuickItemIndex(int oldIndex, int newIndex) {
    PartyMetaGameTile* tile = GetTileAndCache(newIndex);
    // An old index of -1 means there was no earlier item, so a change from -1 to 2 is silent and
    // one from 2 to 3 vibrates.
    if (oldIndex != -1) VibrationManager::OnItemScroll();
    SetSelectedButtonBySortOrder(newIndex);
    // Must be set before the label refresh, which reads the instruction from `selectedTile`.
    selectedTile = tile;
    LocalizationManager* localisation = LocalizationManager::Instance();
    if (localisation && localisation->currentSettings.Value()) {
        UpdateLocalizedStrings(localisation->currentSettings.Value()).Forget("MetaGameListView.UpdateLocalizedStrings");
    }
}

void MetaGameListView::HandleConfirmedItemIndex(int, int) {}

PartyMetaGameTile* MetaGameListView::GetTileAndCache(int index) {
    auto cached = tileMappings.find(index);
    // A cached Ref whose tile is gone tests false, and the tile is then looked up again. A failed
    // lookup is not cached, so a later call can still succeed.
    if (cached != tileMappings.end() && cached->second) return cached->second.get();
    if (!manager || index < 0 || index >= static_cast<int>(manager->items.size())) return nullptr;
    GalleryItemView* item = manager->items[static_cast<size_t>(index)].get();
    if (!item) return nullptr;
    PartyMetaGameTile* tile = item->gameObject().GetComponentInChildren<PartyMetaGameTile>(true);
    if (tile) tileMappings[index] = tile;
    return tile;
}

void MetaGameListView::AddUnlockableTile(std::pair<engine::Ref<GalleryItemView>, engine::Ref<PartyMetaGameTile>> pair) {
    if (!pair.second) return;
    for (const auto& waiting : unlockableTiles) {
        // One game waits at most once, even if two different tiles carry it; the test below
        // catches the same tile when no game is set.
        if (waiting.second && waiting.second->game && pair.second->game && waiting.second->game->id == pair.second->game->id) return;
        if (waiting.second == pair.second) return;
    }
    unlockableTiles.push_back(std::move(pair));
    if (viewIsVisible) HandleUnlockTiles();
}

void MetaGameListView::HandleUnlockTiles() {
    if (isRematching) return;
    UpdateScreenInteraction(false);
    engine::Ref<MetaGameListView> self(this);
    // The completion runs once the queue is empty, at once if nothing waits, and gives input and
    // focus back.
    UnlockTilesIfNeeded([self] {
        if (!self) return;
        self->SetupKeyboardListeners();
        self->UpdateScreenInteraction(true);
        self->ReSelectButtonOnViewVisible();
    });
}

void MetaGameListView::UnlockTilesIfNeeded(std::function<void()> completion) {
    RunUnlock(std::move(completion)).Forget("MetaGameListView.UnlockTilesIfNeeded");
}

// Plays the front tile and continues through that tile's `unlockTile` message instead of a loop.
// With A and B queued, A plays, its message removes it, and 0.5 s later a new run plays B; the run
// after that finds the queue empty and calls `completion`.
engine::Task<void> MetaGameListView::RunUnlock(std::function<void()> completion) {
    engine::CancellationToken lifetime = destroyCancellationToken();
    // Pairs whose tile is gone are dropped.
    while (!unlockableTiles.empty() && !unlockableTiles.front().second) unlockableTiles.erase(unlockableTiles.begin());
    if (unlockableTiles.empty()) {
        if (completion) completion();
        co_return;
    }
    // Copied, since the queue can change during the waits below.
    auto pair = unlockableTiles.front();
    int index = -1;
    if (manager) {
        for (int i = 0; i < static_cast<int>(manager->items.size()); ++i) {
            if (manager->items[static_cast<size_t>(i)] == pair.first) index = i;
        }
        // Brings the tile's item forward and waits a second before the animation; a tile already
        // confirmed starts without the wait.
        if (index != manager->CurrentConfirmedIndex()) {
            manager->OnItemsClicked(index, false);
            co_await engine::Delay(1.0, lifetime);
        }
    }
    if (!pair.second) co_return;
    engine::Ref<MetaGameListView> self(this);
    // The subscription outlives this run, so the shared flag lets only the first message advance
    // the queue. Subscribing comes before the animation starts, so its message cannot be missed.
    auto handled = std::make_shared<bool>(false);
    pair.second->unlockTile.SubscribeAsync([self, pair, completion, handled](const EmptyMessage&) -> engine::Task<> {
        if (!self || *handled) co_return;
        *handled = true;
        auto& queue = self->unlockableTiles;
        queue.erase(std::remove(queue.begin(), queue.end(), pair), queue.end());
        engine::CancellationToken token = self->destroyCancellationToken();
        co_await engine::Delay(0.5, token);
        if (self) self->UnlockTilesIfNeeded(completion);
    }, destroyCancellationToken());
    pair.second->UnlockTileWithAnimation();
}

void MetaGameListView::OnTileSubmitted(int tileIndex) {
    if (manager) manager->OnItemsClicked(tileIndex, true);
}

engine::Task<void> MetaGameListView::UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr textSettings) {
    engine::CancellationToken lifetime = destroyCancellationToken();
    engine::Ref<MetaGameListView> self(this);
    // Each call takes a new number. If call 4 is still waiting for its font when call 5 starts, 4
    // later finds 5 in the counter and leaves the text to it.
    const int refresh = ++localeRefresh_;
    // No tile may be selected yet, so this checks again each frame.
    while (!selectedTile) {
        co_await engine::NextFrame(lifetime);
        if (!self) co_return;
    }
    if (textSettings && textSettings->LocalizationEntry && introLabel) {
        engine::Task<TextFontAssetPtr> fetch =
            textSettings->LocalizationEntry->GetFontAsset(LocalizationFontBundle::LocalizationFontType::Heading, false);
        TextFontAssetPtr font = co_await fetch;
        // The view or the label may have gone while the font was loading.
        if (!self || !introLabel) co_return;
        if (font) {
            introLabel->SetFont(font->file().string());
            if (textSettings->FontCustomizationDataGetter) {
                if (std::optional<FontCustomizationConfig> config = textSettings->FontCustomizationDataGetter(font->name())) {
                    UpdateFontSettings(*introLabel, config->fontSettings);
                }
            }
        }
    }
    // A later refresh (another tile centred meanwhile) writes the label.
    if (refresh != localeRefresh_ || !selectedTile || !introLabel) co_return;
    // A tile without an instruction key leaves the previous text in place.
    if (!selectedTile->shortInstruction.key.empty()) introLabel->SetText(selectedTile->shortInstruction.GetLocalizedString());
}

}  // namespace Fizzmoor::Common
