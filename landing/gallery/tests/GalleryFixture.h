/*
 * Builds a working gallery screen in a test engine and offers the gestures and counters its tests
 * share. SetUp installs a counting haptic player and keeps a copy of the configuration; a test
 * then changes the switches it needs and calls Build, which creates the scene, subscribes to the
 * view's taps, opens the view and waits for the carousel to rest. Taps travel through the engine's
 * pointer input rather than by direct calls, so hit areas and input locks take part in the result.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/input/Pointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/focus/KeyboardController.h"
#include "foundation/views/ViewManager.h"
#include "landing/carousel/GalleryHitArea.h"
#include "landing/carousel/VibrationManager.h"
#include "landing/gallery/MetaGameListView.h"
#include "landing/gallery/MetaGameUnlockable.h"
#include "landing/testing/LandingServicesFixture.h"

#include <map>
#include <memory>
#include <vector>

// A landing gallery on an overlay canvas of 1280 x 720: tiles of the given games (each with a
// focusable button; an unlockable where a progress is given), opened by a plain view manager.
// Haptics are counted; the configuration switches are put back after each test.
class GalleryFixture : public LandingServicesFixture {
protected:
    using View = Fizzmoor::Common::MetaGameListView;
    using Tile = Fizzmoor::Common::PartyMetaGameTile;
    using GameId = Fizzmoor::Common::GameId;

    // Giving only a game leaves the tile without an unlockable, so it starts unlocked. A progress
    // from 0 to 99 makes it start locked.
    struct TileSetup {
        GameId game;
        int progress = -1;  // -1: no unlockable
    };

    void SetUp() override {
        LandingServicesFixture::SetUp();
        // Copied by value before a test touches the switches, so TearDown can assign the whole
        // configuration back, whichever of them were changed.
        saved = GlobalConfig::instance();
        Fizzmoor::Common::VibrationManager::SetPlayer([this](Fizzmoor::Common::VibrationManager::Impact) { ++haptics; });
    }
    void TearDown() override {
        // The installed player captures this fixture, so it is taken out before the fixture goes
        // away; otherwise a later haptic would call into a dead object.
        Fizzmoor::Common::VibrationManager::SetPlayer({});
        GlobalConfig::instance() = saved;
        LandingServicesFixture::TearDown();
    }

    static engine::Prefab TileTemplate(TileSetup setup) {
        // The setup is captured by value because the prefab runs this function later, when a tile
        // is instantiated, by which time the caller's loop variable is gone.
        return {"Tile", [setup](engine::GameObject& root) {
                    engine::ui::RectTransform::Of(root).SetSizeDelta({300.0f, 300.0f});
                    auto& tile = root.AddComponent<Tile>();
                    // Each tile gets an activity of its own, which the tap recorder reads for its
                    // id and the unlock step passes to analytics.
                    tile.game = std::make_shared<ActivityBase>();
                    tile.game->id = setup.game;
                    tile.tileButton = &root.AddComponent<engine::ui::Button>();
                    engine::GameObject& lock = engine::GameObject::Create("Lock", &root);
                    tile.lockIndicator = &lock;
                    engine::GameObject& tip = engine::GameObject::Create("Tip", &root);
                    // Hidden from the start, so that a test seeing the bubble active knows that
                    // ShowUnlockTip showed it.
                    tip.SetActive(false);
                    tile.unlockTipBubble = &tip;
                    // Zero counts as a given progress and still creates an unlockable; only
                    // negative values leave it out.
                    if (setup.progress >= 0) {
                        auto& unlockable = root.AddComponent<Fizzmoor::Common::MetaGameUnlockable>();
                        unlockable.progress.SetValue(setup.progress);
                        tile.unlockable = &unlockable;
                    }
                }};
    }

    // Switches must be set before this call, since the gallery is created and opened within it. It
    // may be called more than once in a test: view, manager and events then point at the new
    // scene, while tapped, settingsTaps and haptics keep counting.
    void Build(const std::vector<TileSetup>& tiles) {
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        test->LoadScene([this, tiles](engine::Scene& scene) {
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            engine::GameObject& root = scene.CreateGameObject("Screens");
            engine::ui::RectTransform::Of(root);
            root.AddComponent<engine::ui::Canvas>();
            manager = &root.AddComponent<ViewManager>();
            // The manager and the view get the same event system, so a test can watch input being
            // switched off through events.
            manager->eventSystem = events;
            engine::Prefab gallery{"Gallery", [tiles](engine::GameObject& object) {
                                       engine::ui::RectTransform::Of(object);
                                       object.AddComponent<engine::ui::Canvas>();
                                       object.AddComponent<engine::ui::CanvasGroup>();
                                       object.AddComponent<KeyboardController>();
                                       auto& view = object.AddComponent<View>();
                                       engine::GameObject& carouselObject = engine::GameObject::Create("Carousel", &object);
                                       engine::ui::RectTransform::Of(carouselObject).SetSizeDelta({1280.0f, 400.0f});
                                       carouselObject.AddComponent<Fizzmoor::Common::GalleryHitArea>();
                                       auto& carousel = carouselObject.AddComponent<Fizzmoor::Common::GallerySelectionManager>();
                                       engine::GameObject& content = engine::GameObject::Create("Content", &carouselObject);
                                       engine::ui::RectTransform::Of(content);
                                       engine::GameObject& items = engine::GameObject::Create("Items", &content);
                                       engine::ui::RectTransform::Of(items);
                                       // The carousel is wired to its child objects before the
                                       // view receives it, and the view is complete before it is
                                       // opened below.
                                       carousel.galleryChild = &content;
                                       carousel.itemsContainer = &items;
                                       view.manager = &carousel;
                                       engine::GameObject& settings = engine::GameObject::Create("Settings", &object);
                                       view.settingsButton = &settings.AddComponent<engine::ui::Button>();
                                       engine::GameObject& notice = engine::GameObject::Create("Notice", &object);
                                       notice.SetActive(false);
                                       view.noticeBubble = &notice;
                                       // One template per setup, in the given order, so without a
                                       // configured tile list the index in the setups is also the
                                       // index for TileAt.
                                       for (const TileSetup& setup : tiles) view.allMetaGameTiles.push_back({setup.game, TileTemplate(setup)});
                                   }};
            engine::GameObject& object = engine::Instantiate(gallery, &root);
            view = object.GetComponent<View>();
            view->eventSystem = events;
            // Subscribed before the view opens, so no tap is missed. What is recorded is the
            // game's id, not the tile, so the record stays valid after the scene is replaced.
            view->onTapTile.Subscribe([this](const engine::Ref<Tile>& tile) { tapped.push_back(tile->game->id); });
            view->onTapSettings.Subscribe([this](const EmptyMessage&) { ++settingsTaps; });
            manager->OpenView(view, false).Forget("open gallery");
        });
        test->RunFrames(1);
        // Tests start from a resting carousel; without this the first index or tap could fall into
        // the opening scroll.
        Settle();
    }

    // Frames until the carousel rests.
    void Settle() {
        // Bounded at 120 frames, so a carousel that never rests makes the test's own checks fail
        // instead of hanging the run.
        for (int i = 0; i < 120 && view->galleryManager()->isScrollAnimating; ++i) test->RunFrames(1);
    }
    Tile* TileAt(int index) { return view->GetTileAndCache(index); }
    glm::vec2 Centre() const {
        // Layout is brought up to date first, because the position read next depends on it.
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 p = view->galleryManager()->transform().position();
        return {p.x, p.y};
    }
    void TapCentre() {
        // Press and release go in with a frame after each, so the input system handles them as two
        // separate steps of one tap.
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Down, Centre()});
        test->RunFrames(1);
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Up, Centre()});
        test->RunFrames(1);
    }

    GlobalConfig saved;
    engine::ui::EventSystem* events = nullptr;
    ViewManager* manager = nullptr;
    View* view = nullptr;
    std::vector<GameId> tapped;
    int settingsTaps = 0;
    int haptics = 0;
};
