/*
 * Checks the gallery screen from outside: which tile is centred at opening, how taps, keys and
 * settings are answered, and how queued unlocks play. Nearly every test builds a gallery through
 * the fixture, acts by input or by changing a tile's progress, runs frames and reads the public
 * state. Waits are counted in frames at sixty to the second, so 90 frames are 1.5 s; changing an
 * animation's length means checking these counts. The last test covers the scrolling background
 * with an engine of its own.
 */
#include "landing/gallery/tests/GalleryFixture.h"

#include "engine/input/KeyCode.h"
#include "engine/time/Time.h"
#include "engine/ui/RawImage.h"
#include "landing/gallery/OffsetScrolling.h"

#include <cmath>

namespace {

using GameId = Fizzmoor::Common::GameId;

class MetaGameListViewTest : public GalleryFixture {};

// The FirstToFive tile is looked for by game, not position: at index 1 in the first case it is
// centred there, and without it index 0 is taken.
TEST_F(MetaGameListViewTest, TheQuickMatchTileIsCentredFirstElseTheFirstTile) {
    struct Case {
        std::vector<TileSetup> tiles;
        int centred;
    };
    for (const Case& c : {Case{{{GameId::MiniGameCollection}, {GameId::FirstToFive}, {GameId::GameOfTheDay}}, 1},
                          Case{{{GameId::MiniGameCollection}, {GameId::GameOfTheDay}, {GameId::QuickDemo}}, 0}}) {
        Build(c.tiles);
        EXPECT_EQ(view->galleryManager()->CurrentConfirmedIndex(), c.centred);
        ASSERT_TRUE(view->selectedTile);
        EXPECT_EQ(view->selectedTile->game->id, c.tiles[static_cast<size_t>(c.centred)].game);
        EXPECT_EQ(haptics, 0) << "no haptic for the first report";
    }
}

TEST_F(MetaGameListViewTest, TheDefaultTileOverrideIsUsedOnlyWithinTheTiles) {
    struct Case {
        int index, centred;
        bool warned;
    };
    // With three tiles the indices 0 to 2 are taken as they are; 3 and -1 are refused and fall
    // back to FirstToFive at index 1. The two cases without a warning stand first because nothing
    // in the loop clears the log, so a warning from an earlier round would fail them.
    for (const Case& c : {Case{2, 2, false}, Case{0, 0, false}, Case{3, 1, true}, Case{-1, 1, true}}) {
        SCOPED_TRACE(c.index);
        GlobalConfig::instance().overrideDefaultSelectedTile = true;
        GlobalConfig::instance().overrideDefaultSelectedTileIndex = c.index;
        Build({{GameId::MiniGameCollection}, {GameId::FirstToFive}, {GameId::GameOfTheDay}});
        EXPECT_EQ(view->galleryManager()->CurrentConfirmedIndex(), c.centred);
        EXPECT_EQ(test->log().Contains("is not a tile index"), c.warned);
    }
}

TEST_F(MetaGameListViewTest, TheConfiguredTileListReplacesTheTilesAndSkipsUnknownGames) {
    const std::vector<TileSetup> own{{GameId::MiniGameCollection}, {GameId::FirstToFive}, {GameId::GameOfTheDay}};
    GlobalConfig::instance().overrideVisibleTiles = true;
    GlobalConfig::instance().allMetaGameTiles = nlohmann::json::array();
    Build(own);
    EXPECT_EQ(view->galleryManager()->items.size(), 3u) << "an empty configured list keeps the screen's tiles";

    // A game may be given as a plain string or as an object with a "game" entry. The unknown name
    // and the number 7 are both skipped and logged, which gives the count of 2, and the remaining
    // two keep their order, so FirstToFive moves to index 1.
    GlobalConfig::instance().allMetaGameTiles = nlohmann::json::array({"GameOfTheDay", {{"game", "NoSuchGame"}}, 7, {{"game", "FirstToFive"}}});
    Build(own);
    ASSERT_EQ(view->galleryManager()->items.size(), 2u);
    EXPECT_EQ(TileAt(0)->game->id, GameId::GameOfTheDay);
    EXPECT_EQ(TileAt(1)->game->id, GameId::FirstToFive);
    EXPECT_EQ(view->galleryManager()->CurrentConfirmedIndex(), 1);
    EXPECT_EQ(test->log().Count(View::kUnknownTileGame), 2);
}

// With no tile there is nothing to select, so each tap and arrow key must pass without an index
// into an empty list or a failed task.
TEST_F(MetaGameListViewTest, AnEmptyTileListShowsNothingAndTakesInput) {
    Build({});
    EXPECT_TRUE(view->galleryManager()->items.empty());
    EXPECT_FALSE(view->selectedTile);
    TapCentre();
    for (int i = 0; i < 30; ++i) test->PressKey(engine::KeyCode::RightArrow), test->RunFrames(2);
    EXPECT_TRUE(tapped.empty());
    EXPECT_EQ(test->unobservedFailures(), 0);
}

TEST_F(MetaGameListViewTest, EachNearestTileChangePlaysOneHapticAlsoInOneLongMove) {
    Build({{GameId::QuickDemo}, {GameId::FirstToFive}, {GameId::MiniGameCollection}, {GameId::GameOfTheDay}, {GameId::Placeholder}});
    EXPECT_EQ(haptics, 0);
    // Opening centres FirstToFive at index 1, so going to 4 makes tiles 2, 3 and 4 the nearest in
    // turn: three haptics from one call.
    view->galleryManager()->ShowItem(4, true);  // passes three tiles
    Settle();
    EXPECT_EQ(haptics, 3);
    EXPECT_EQ(view->selectedTile->game->id, GameId::Placeholder);
}

TEST_F(MetaGameListViewTest, ACentreTapPublishesAnUnlockedTileAndShowsALockedTilesTipOnce) {
    Build({{GameId::QuickDemo}, {GameId::FirstToFive, 40}, {GameId::GameOfTheDay}});
    // FirstToFive is both the centred tile and the locked one, at progress 40, so a tap in the
    // centre reaches it without scrolling.
    Tile* locked = TileAt(1);
    ASSERT_FALSE(locked->isUnlocked);
    TapCentre();
    EXPECT_TRUE(tapped.empty()) << "a locked tile never reaches the landing";
    EXPECT_TRUE(locked->isShowingNotification);
    EXPECT_TRUE(locked->unlockTipBubble->activeSelf());
    // The second tap comes while the bubble is up, where ShowUnlockTip returns at once.
    TapCentre();
    EXPECT_TRUE(locked->isShowingNotification);
    test->RunFrames(90);  // past the bubble's 1.4 s
    EXPECT_FALSE(locked->isShowingNotification);
    EXPECT_FALSE(locked->unlockTipBubble->activeSelf());

    // The same gesture on a tile without an unlockable is published, which shows that the lock
    // alone held back the earlier taps.
    view->galleryManager()->ShowItem(0, true);
    Settle();
    TapCentre();
    EXPECT_EQ(tapped, std::vector<GameId>{GameId::QuickDemo});
}

TEST_F(MetaGameListViewTest, TilesThatBecomeUnlockableWhileHiddenUnlockInOrderWhenVisibleWithInputOffMeanwhile) {
    Build({{GameId::QuickDemo, 10}, {GameId::FirstToFive}, {GameId::MiniGameCollection, 10}, {GameId::GameOfTheDay}});
    // Hiding the view first makes the unlocks wait in unlockableTiles instead of starting at once,
    // so their order can be read.
    view->onViewHidden.Publish({});
    ASSERT_FALSE(view->viewIsVisible);
    Tile* demo = TileAt(0);
    Tile* collection = TileAt(2);
    // The later tile in the row becomes ready first, so arrival order and tile order differ and
    // the test can tell them apart.
    collection->unlockable->progress.SetValue(100);
    demo->unlockable->progress.SetValue(100);
    collection->unlockable->progress.SetValue(100);  // a repeat is taken once
    ASSERT_EQ(view->unlockableTiles.size(), 2u);
    EXPECT_EQ(view->unlockableTiles[0].second.get(), collection) << "arrival order";

    std::vector<std::string> order;
    collection->unlockTile.Subscribe([&order](const EmptyMessage&) { order.push_back("collection"); });
    demo->unlockTile.Subscribe([&order](const EmptyMessage&) { order.push_back("demo"); });
    view->onViewVisible.Publish({});
    EXPECT_FALSE(view->galleryManager()->IsGalleryColliderEnabled());
    EXPECT_FALSE(events->gameObject().activeSelf()) << "no button reacts during the sequence";
    // One second of waiting and 0.6 s of animation are 96 frames, so 100 leave only four to spare.
    test->RunFrames(60 + 40);  // scrolled in, 1 s, then the unlock animation
    EXPECT_EQ(order, std::vector<std::string>{"collection"});
    EXPECT_EQ(view->galleryManager()->CurrentConfirmedIndex(), 2);
    EXPECT_FALSE(view->galleryManager()->IsGalleryColliderEnabled());
    // Here 0.5 s, 1 s and 0.6 s make 126 of the 130 frames. Input stays off between the two
    // unlocks and comes back only after the second.
    test->RunFrames(30 + 60 + 40);  // 0.5 s, scroll to the demo and 1 s, its animation
    EXPECT_EQ(order, (std::vector<std::string>{"collection", "demo"}));
    test->RunFrames(40);
    EXPECT_TRUE(view->unlockableTiles.empty());
    EXPECT_TRUE(view->galleryManager()->IsGalleryColliderEnabled()) << "input returns after the last";
    EXPECT_TRUE(events->gameObject().activeSelf());
    EXPECT_TRUE(demo->isUnlocked);
    // UnlockTileWithAnimation reports each tile's game once, so two unlocks leave exactly two
    // events.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"unlock_meta_game_tile", "unlock_meta_game_tile"}));
}

TEST_F(MetaGameListViewTest, NoUnlockSequenceWhileTheMatchRestartsItself) {
    Build({{GameId::QuickDemo, 10}, {GameId::FirstToFive}});
    // Must be set before the progress changes, as the tile announces itself in that same call.
    view->isRematching = true;
    TileAt(0)->unlockable->progress.SetValue(100);
    // About 3.3 s, well beyond the time one unlock takes, so a sequence that was merely delayed
    // would show up too.
    test->RunFrames(200);
    EXPECT_FALSE(TileAt(0)->isUnlocked);
    EXPECT_TRUE(view->galleryManager()->IsGalleryColliderEnabled());
}

TEST_F(MetaGameListViewTest, SettingsPublishOrShowTheBlockedNoticeOnDemoUnits) {
    Build({{GameId::FirstToFive}});
    view->OnTapSettings();
    EXPECT_EQ(settingsTaps, 1);
    // The switch is changed after the screen was built, so this also shows that it is read at each
    // tap.
    GlobalConfig::instance().showDemoBlockOnStoreAndSettings = true;
    view->OnTapSettings();
    EXPECT_EQ(settingsTaps, 1);
    EXPECT_TRUE(view->noticeBubble->activeSelf());
    test->RunFrames(90);
    EXPECT_FALSE(view->noticeBubble->activeSelf());
}

// Refusal is checked twice, by the direct call and by the Escape key, after which the gallery is
// still the only view on the stack.
TEST_F(MetaGameListViewTest, TheBackKeyIsRefused) {
    Build({{GameId::FirstToFive}});
    EXPECT_FALSE(view->OnBackPressed());
    test->PressKey(engine::KeyCode::Escape);
    test->RunFrames(3);
    EXPECT_EQ(manager->viewStack.size(), 1u);
}

TEST_F(MetaGameListViewTest, ArrowKeysMoveTheCarouselAndOkSubmitsTheCentredTile) {
    Build({{GameId::QuickDemo}, {GameId::FirstToFive}, {GameId::MiniGameCollection}, {GameId::GameOfTheDay}});
    ASSERT_EQ(view->galleryManager()->CurrentConfirmedIndex(), 1);
    test->PressKey(engine::KeyCode::RightArrow);
    test->RunFrames(2);
    Settle();
    EXPECT_EQ(view->galleryManager()->CurrentConfirmedIndex(), 2);
    // Return acts on the tile the arrow key has just centred, index 2, not on the one centred at
    // opening.
    test->PressKey(engine::KeyCode::Return);
    test->RunFrames(2);
    EXPECT_EQ(tapped, std::vector<GameId>{GameId::MiniGameCollection});
}

TEST_F(MetaGameListViewTest, AKeyStormNeverLeavesTheGalleryWithoutInput) {
    Build({{GameId::QuickDemo}, {GameId::FirstToFive}, {GameId::MiniGameCollection}, {GameId::GameOfTheDay}});
    const engine::KeyCode keys[] = {engine::KeyCode::RightArrow, engine::KeyCode::LeftArrow, engine::KeyCode::UpArrow,
                                    engine::KeyCode::DownArrow, engine::KeyCode::Escape};
    // Each of the five keys goes down 40 times, one frame apart, so presses keep landing while the
    // carousel is still moving. Where it ends is left open; only a valid index is required.
    for (int i = 0; i < 200; ++i) {
        test->KeyDown(keys[i % 5]);
        test->RunFrames(1);
        test->KeyUp(keys[i % 5]);
    }
    Settle();
    test->RunFrames(40);
    EXPECT_TRUE(view->galleryManager()->IsGalleryColliderEnabled());
    EXPECT_GE(view->galleryManager()->CurrentConfirmedIndex(), 0);
    TapCentre();
    // None of the keys in the storm is Return, so the single entry comes from the last tap. All
    // tiles are without an unlockable, so whichever is centred must publish.
    EXPECT_EQ(tapped.size(), 1u) << "the centred tile still answers a tap";
    EXPECT_EQ(test->unobservedFailures(), 0);
}

}  // namespace

namespace {

TEST(OffsetScrollingTest, TheOffsetRunsTowardOneOverTwentySecondsRestartsAtZeroAndIsPutBackAtQuit) {
    engine::testing::TestEngine test;
    Fizzmoor::Common::OffsetScrolling* scrolling = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("Background");
        auto& image = object.AddComponent<engine::ui::RawImage>();
        // The window starts at 0.25, not 0, so the value put back at quit can be told apart from a
        // scrolled one.
        image.SetUvRect({0.25f, 0.0f, 1.25f, 1.0f});
        scrolling = &object.AddComponent<Fizzmoor::Common::OffsetScrolling>();
        scrolling->targetImage = &image;
        scrolling->offsetSpeed = {0.05f, 0.0f};
    });
    struct Step {
        int frames;
        float offset;
    };
    test.RunFrames(1);
    EXPECT_EQ(scrolling->initialOffset, glm::vec2(0.25f, 0.0f));
    // The steps add up: 600 frames are 10 s and 10 x 0.05 = 0.5; 1140 are 19 s and give 0.95; 1260
    // are 21 s, where 1.05 wraps to 0.05.
    for (const Step& s : {Step{599, 0.5f}, Step{540, 0.95f}, Step{120, 0.05f}}) {
        test.RunFrames(s.frames);
        const double t = engine::Time::unscaledTime();
        // The tight comparison uses the engine's actual time, and the loose one then checks that
        // this time is near the step's round number.
        const float expected = static_cast<float>(0.05 * t - std::floor(0.05 * t));
        EXPECT_NEAR(scrolling->targetImage->uvRect().u0, expected, 1e-4f);
        EXPECT_NEAR(expected, s.offset, 0.01f) << "at " << t << " s";
        EXPECT_NEAR(scrolling->targetImage->uvRect().u1 - scrolling->targetImage->uvRect().u0, 1.0f, 1e-5f);
    }
    scrolling->OnAppQuitting();
    EXPECT_FLOAT_EQ(scrolling->targetImage->uvRect().u0, 0.25f);
}

}  // namespace
