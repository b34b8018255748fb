/*
 * Builds a fresh carousel for each case and checks, through pointer input and counted frames,
 * which items it shows, where they lie and which indices it reports. Build passes the new carousel
 * to an optional setup function, whose values must be in place before the window and the start
 * index are worked out. Tests that read resting positions let the opening settle finish with
 * FramesToRest first, since it still moves the items. Positions are normalized: with n items, more
 * than one, a pitch is 1 / (n - 1), so item 3 of 8 rests at 3/7.
 */
#include "landing/carousel/tests/CarouselFixture.h"

#include <cmath>

namespace {

using Type = engine::PointerEvent::Type;
constexpr float kPitch = 320.0f;  // default item width 300 + gap 20

class GallerySelectionManagerTest : public CarouselFixture {};

TEST_F(GallerySelectionManagerTest, TheWindowIsEvenAndAtLeastFourAndClampedToTheItems) {
    struct Case {
        int items, activeItems, start, window, slots;
    };
    // The window counts the neighbours of both sides together, and the slots add the centre. Five
    // active items give 4, two each side: around start 4 that is items 2 to 6, five slots. At
    // start 0 only 0 to 2 exist, hence three. With 3 items and start 1 the range -1 to 3 is cut to
    // 0 to 2.
    for (const Case& c : {Case{8, 5, 4, 4, 5}, Case{12, 7, 6, 6, 7}, Case{3, 5, 1, 4, 3}, Case{8, 5, 0, 4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.items << " items, activeItems " << c.activeItems);
        Build(c.items, [&](Carousel& g) {
            g.activeItems = c.activeItems;
            g.start_level = c.start;
        });
        EXPECT_EQ(carousel->mActiveItems, c.window);
        EXPECT_EQ(static_cast<int>(carousel->activeItemsArray.size()), c.slots);
        int shown = 0;
        for (const auto& item : carousel->items) shown += item->gameObject().activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, c.slots) << "items outside the window are hidden";
    }
}

TEST_F(GallerySelectionManagerTest, StartShowsTheStartItemReportsQuickAtOnceAndConfirmedAfterTheSettle) {
    Build(8, [](Carousel& g) { g.start_level = 2; });
    EXPECT_EQ(initIndex, 2);
    ASSERT_EQ(quick.size(), 1u);
    // A pair holds the previous index and the new one; -1 stands for no previous item.
    EXPECT_EQ(quick[0], std::make_pair(-1, 2));
    EXPECT_TRUE(confirmed.empty()) << "the settle animation holds the confirmed index back";
    EXPECT_EQ(FramesToRest(), 15) << "a settle within half a step takes half the frames";
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0], std::make_pair(-1, 2));
    EXPECT_NEAR(ItemOffset(2), 0.0f, 0.01f);
}

TEST_F(GallerySelectionManagerTest, AStartLevelOutOfRangeIsClamped) {
    Build(4, [](Carousel& g) { g.start_level = 9; });
    // Four items end at index 3, so 9 becomes 3. The clamped value is written back to start_level
    // as well as reported.
    EXPECT_EQ(carousel->start_level, 3);
    EXPECT_EQ(initIndex, 3);
}

TEST_F(GallerySelectionManagerTest, NearestIndexRoundsAnExactHalfUpAndMapsNegativesToTheWrappedItem) {
    Build(8, [](Carousel& g) { g.infiniteLoop = true; });
    FramesToRest();
    const float step = carousel->scrollStep;
    struct Case {
        float stepsAt;
        int center, nearest;
    };
    // Positions are given in steps from item 0. At 2.5 both calls give 3. Below zero they part:
    // -0.5 rounds to -1, which the nearest index wraps to 7, while the centre index is held at 0.
    // At -0.4 the rounding still ends on 0, so both agree.
    for (const Case& c : {Case{2.5f, 3, 3}, Case{2.49f, 2, 2}, Case{0.0f, 0, 0}, Case{-0.4f, 0, 0}, Case{-0.5f, 0, 7},
                          Case{-0.9f, 0, 7}, Case{7.0f, 7, 7}}) {
        SCOPED_TRACE(c.stepsAt);
        carousel->SetHorizontalNormalizedPosition(step * c.stepsAt);
        EXPECT_EQ(carousel->GetCenterItemIndex(false), c.center);
        EXPECT_EQ(carousel->GetCurrentNearestItemIndex(), c.nearest);
    }
}

TEST_F(GallerySelectionManagerTest, TheCentredItemLiesOnTheOriginInEveryScaleMode) {
    struct Case {
        const char* name;
        bool scale, linear;
        float m;
    };
    for (const Case& c : {Case{"no scale", false, false, 0.8f}, Case{"by window", true, false, 0.8f},
                          Case{"by step", true, true, 0.6f}}) {
        SCOPED_TRACE(c.name);
        Build(8, [&](Carousel& g) {
            g.hasScaleTransition = c.scale;
            g.linearScale = c.linear;
            g.minScaleDownValue = c.m;
        });
        // Shrunken neighbours must not push the centre item off the origin. The walk covers all
        // eight items, because an offset error that grows along the row would stay hidden at the
        // first one.
        for (int i = 0; i < 8; ++i) {
            carousel->ShowItem(i, false);
            FramesToRest();
            EXPECT_NEAR(ItemOffset(i), 0.0f, 0.05f) << "item " << i;
            EXPECT_NEAR(carousel->items[static_cast<size_t>(i)]->transform().localScale().x, 1.0f, 1e-5f);
        }
    }
}

TEST_F(GallerySelectionManagerTest, NeighboursShrinkByWindowDistanceOrByStep) {
    struct Case {
        bool linear;
        float oneStep, twoSteps;
    };
    // With a smallest scale of 0.8, the window mode spreads the loss of 0.2 over the half window
    // of two steps: 1 - 0.2 * 1/2 = 0.9 at one step and 0.8 at two. The step mode has used it up
    // after one step and stays at 0.8 beyond.
    for (const Case& c : {Case{false, 0.9f, 0.8f}, Case{true, 0.8f, 0.8f}}) {
        SCOPED_TRACE(c.linear ? "by step" : "by window");
        Build(8, [&](Carousel& g) {
            g.hasScaleTransition = true;
            g.linearScale = c.linear;
            g.start_level = 3;
        });
        FramesToRest();
        EXPECT_NEAR(carousel->items[4]->transform().localScale().x, c.oneStep, 1e-4f);
        EXPECT_NEAR(carousel->items[2]->transform().localScale().x, c.oneStep, 1e-4f);
        EXPECT_NEAR(carousel->items[5]->transform().localScale().x, c.twoSteps, 1e-4f);
        // progressLinear counts steps from the centre and progress the share of the half window;
        // both are filled in either scale mode.
        EXPECT_NEAR(carousel->items[4]->progressLinear, 1.0f, 1e-4f);
        EXPECT_NEAR(carousel->items[4]->progress, 0.5f, 1e-4f) << "one step of a half window of two";
    }
}

TEST_F(GallerySelectionManagerTest, AnimatedMovesTakeThirtyFramesAndReportConfirmedOnlyAtTheEnd) {
    Build(8);
    FramesToRest();
    // The reports of the start have to go, or the lists compared below would begin with them.
    quick.clear();
    confirmed.clear();
    carousel->ShowItem(3, true);
    // Frame 29 still moves and frame 30 ends the animation and confirms, so a shorter or longer
    // duration fails on one side. The way from 0 to 3 crosses 0.5, 1.5 and 2.5 steps, which makes
    // three quick reports.
    test.RunFrames(29);
    EXPECT_TRUE(carousel->isScrollAnimating);
    EXPECT_TRUE(confirmed.empty());
    EXPECT_EQ(quick, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}})) << "one report per half-step crossing";
    test.RunFrames(1);
    EXPECT_FALSE(carousel->isScrollAnimating);
    EXPECT_EQ(confirmed, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), 3.0f / 7.0f, 1e-5f);
}

TEST_F(GallerySelectionManagerTest, AReleaseAfterADragSnapsToTheNearestItemInFifteenFrames) {
    struct Case {
        float dragPitches;
        int target;
    };
    // Dragging left, with negative x, raises the position: 0.7 pitches reach step 0.7, which
    // rounds to item 1, and 1.6 rounds to 2. At most 0.4 of a step is left to travel, so the short
    // settle of 15 frames applies.
    for (const Case& c : {Case{-0.7f, 1}, Case{-0.3f, 0}, Case{-1.6f, 2}}) {
        SCOPED_TRACE(c.dragPitches);
        Build(8);
        FramesToRest();
        confirmed.clear();
        Drag({0.0f, 0.0f}, {c.dragPitches * kPitch, 0.0f}, 6);
        EXPECT_TRUE(carousel->isScrollAnimating);
        EXPECT_EQ(FramesToRest(), 15);
        EXPECT_EQ(carousel->CurrentConfirmedIndex(), c.target);
        EXPECT_NEAR(ItemOffset(c.target), 0.0f, 0.05f);
        EXPECT_TRUE(taps.empty()) << "a drag is no tap";
    }
}

TEST_F(GallerySelectionManagerTest, TapsReportTheCentreOrTheUnwrappedSideIndexAndScrollToTheSide) {
    Build(8);
    FramesToRest();
    Tap({0.0f, 0.0f});
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], std::make_pair(0, true));
    // The side item is tapped where it is shown at rest. The flag in the report is true for the
    // centre and false for a side item.
    Tap({ItemOffset(1), 0.0f});
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[1], std::make_pair(1, false));
    FramesToRest();
    EXPECT_EQ(carousel->CurrentConfirmedIndex(), 1);
}

TEST_F(GallerySelectionManagerTest, WithWrapATapOnTheItemLeftOfTheFirstReportsMinusOneAndEndsOnTheLast) {
    Build(8, [](Carousel& g) { g.infiniteLoop = true; });
    FramesToRest();
    // In the loop item 7 stands one place before item 0, so the tap reports 0 - 1 = -1. The sign
    // keeps the direction, which a wrapped 7 would lose, while the resting position and the
    // confirmed index are those of item 7.
    const float left = ItemOffset(7);
    ASSERT_LT(left, -100.0f) << "the last item is shown left of the first";
    Tap({left, 0.0f});
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], std::make_pair(-1, false));
    FramesToRest();
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), 1.0f, 1e-5f);
    EXPECT_EQ(carousel->CurrentConfirmedIndex(), 7);
}

TEST_F(GallerySelectionManagerTest, WithWrapADragPastTheLastItemShowsTheFirstAndGoesOnSmoothly) {
    Build(8, [](Carousel& g) {
        g.infiniteLoop = true;
        g.start_level = 7;
    });
    FramesToRest();
    Pointer(Type::Down, {0.0f, 0.0f});
    test.RunFrames(1);
    // Item 7 rests at 1, and one pitch further is 8/7, a full turn of eight steps, which comes
    // back as 0.
    Pointer(Type::Move, {-kPitch, 0.0f});
    test.RunFrames(1);
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), 0.0f, 1e-4f) << "1 + step jumps to 0";
    EXPECT_EQ(carousel->GetCurrentNearestItemIndex(), 0);
    // This is half a pitch beyond the last move, so half a step past item 0 is expected, not a
    // leap back across the seam.
    Pointer(Type::Move, {-kPitch - kPitch * 0.5f, 0.0f});
    test.RunFrames(1);
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), carousel->scrollStep * 0.5f, 1e-4f) << "the drag goes on from the new anchor";
    // The release comes after the checks, because it starts a snap that would change the position.
    Pointer(Type::Up, {-kPitch * 1.5f, 0.0f});
    test.RunFrames(1);
}

TEST_F(GallerySelectionManagerTest, WithWrapAReleaseJustBeforeTheFirstSnapsToTheLast) {
    Build(8, [](Carousel& g) { g.infiniteLoop = true; });
    FramesToRest();
    // Dragging right by 0.6 pitches leads to -0.6 steps, which rounds to -1 and so to item 7 at
    // position 1.
    Drag({0.0f, 0.0f}, {0.6f * kPitch, 0.0f}, 4);
    FramesToRest();
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), 1.0f, 1e-5f);
    EXPECT_EQ(carousel->CurrentConfirmedIndex(), 7);
}

TEST_F(GallerySelectionManagerTest, LoopWithThreeItemsIsRefusedAndTheDragStopsOnePitchBeyondTheEnd) {
    Build(3, [](Carousel& g) { g.infiniteLoop = true; });
    EXPECT_FALSE(carousel->infiniteLoop);
    EXPECT_TRUE(test.log().Contains(Carousel::kLoopError));
    FramesToRest();
    // Three items lie two pitches apart from first to last, so one pitch is 0.5. Five pitches to
    // the right would give -2.5, but the drag is held at -0.5, and the release brings it back to
    // item 0.
    Pointer(Type::Down, {0.0f, 0.0f});
    test.RunFrames(1);
    Pointer(Type::Move, {5.0f * kPitch, 0.0f});
    test.RunFrames(1);
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), -0.5f, 1e-4f) << "one pitch of overscroll over two pitches";
    Pointer(Type::Up, {5.0f * kPitch, 0.0f});
    test.RunFrames(1);
    FramesToRest();
    EXPECT_NEAR(carousel->horizontalNormalizedPosition(), 0.0f, 1e-5f);
}

TEST_F(GallerySelectionManagerTest, TheTapThresholdIsFourTimesLargerOnAndroid) {
    struct Case {
        bool android;
        float moved;
        bool tap;
    };
    // The limits are bracketed from both sides: 12 units are still a tap on Android and no longer
    // one elsewhere. Build must also empty the tap list, since the first case leaves one tap and
    // the second expects none.
    for (const Case& c : {Case{false, 3.0f, true}, Case{false, 12.0f, false}, Case{true, 12.0f, true}, Case{true, 30.0f, false}}) {
        SCOPED_TRACE(testing::Message() << (c.android ? "android " : "other ") << c.moved);
        Build(8, [&](Carousel& g) { g.isAndroid = c.android; });
        FramesToRest();
        Pointer(Type::Down, {0.0f, 0.0f});
        test.RunFrames(1);
        Pointer(Type::Up, {c.moved, 0.0f});
        test.RunFrames(1);
        EXPECT_EQ(taps.size(), c.tap ? 1u : 0u);
    }
}

TEST_F(GallerySelectionManagerTest, NoDragNoTapThroughAnOverlayOrWithTheSwipeAreaOff) {
    // The order matters: the last pass leaves a carousel with its swipe area off, and the lines
    // after the loop switch that same one back on.
    for (bool overlay : {true, false}) {
        SCOPED_TRACE(overlay ? "overlay" : "swipe area off");
        Build(8);
        FramesToRest();
        if (overlay) {
            engine::GameObject& cover = engine::GameObject::Create("Cover", &carousel->gameObject());
            auto& area = cover.AddComponent<Fizzmoor::Common::GalleryHitArea>();
            area.size = {400.0f, 400.0f};
            carousel->overlayColliders.emplace_back(&area);
        } else {
            carousel->UpdateGalleryColliderState(false);
            EXPECT_FALSE(carousel->IsGalleryColliderEnabled());
        }
        Drag({0.0f, 0.0f}, {-kPitch, 0.0f}, 4);
        // Twenty frames outlast the 15-frame settle, so a snap started by the drag would have
        // reached item 1 before the check.
        test.RunFrames(20);
        EXPECT_NEAR(carousel->horizontalNormalizedPosition(), 0.0f, 1e-6f);
        Tap({0.0f, 0.0f});
        EXPECT_TRUE(taps.empty());
    }
    carousel->UpdateGalleryColliderState(true);
    Tap({0.0f, 0.0f});
    EXPECT_EQ(taps.size(), 1u) << "switched back on, the carousel answers again";
}

TEST_F(GallerySelectionManagerTest, OverlappingItemsDrawTheCentreOnTopAndNearerOverFarther) {
    Build(8, [](Carousel& g) {
        // A gap of -60 makes the pitch 300 - 60 = 240, less than the item width, so neighbours
        // overlap.
        g.spaceBetweenItems = -60.0f;
        g.hasScaleTransition = true;
        g.start_level = 3;
    });
    FramesToRest();
    auto sibling = [this](int i) { return carousel->items[static_cast<size_t>(i)]->transform().GetSiblingIndex(); };
    // Later siblings are drawn over earlier ones, so the centre must be the last child and the
    // index must fall with distance on both sides.
    EXPECT_EQ(sibling(3), carousel->itemsContainer->transform().childCount() - 1);
    EXPECT_GT(sibling(2), sibling(1));
    EXPECT_GT(sibling(4), sibling(5));
}

TEST_F(GallerySelectionManagerTest, OneItemShowsItsNumberAtFullAlpha) {
    for (auto format : {Carousel::LevelTitleFormat::Number, Carousel::LevelTitleFormat::NumberAndCount}) {
        Build(1, [&](Carousel& g) {
            g.levelTitleFormat = format;
            engine::GameObject& title = engine::GameObject::Create("Title", &g.gameObject());
            g.txtLevelTitle = &title.AddComponent<engine::ui::Text>();
        });
        FramesToRest();
        // With one item 1 / (n - 1) would divide by zero, so the step is 1 and the position 0. The
        // exact comparisons also fail on a NaN.
        EXPECT_EQ(carousel->scrollStep, 1.0f);
        EXPECT_EQ(carousel->horizontalNormalizedPosition(), 0.0f);
        EXPECT_EQ(carousel->txtLevelTitle->text(), format == Carousel::LevelTitleFormat::Number ? "1" : "1/1");
        EXPECT_EQ(carousel->txtLevelTitle->color().a, 1.0f);
    }
}

TEST_F(GallerySelectionManagerTest, TheTitleShowsTheCentredItemOfTheCount) {
    Build(12, [](Carousel& g) {
        g.levelTitleFormat = Carousel::LevelTitleFormat::NumberAndCount;
        g.start_level = 2;
        engine::GameObject& title = engine::GameObject::Create("Title", &g.gameObject());
        g.txtLevelTitle = &title.AddComponent<engine::ui::Text>();
    });
    FramesToRest();
    // Indices count from 0 and the title from 1, so index 2 reads as 3.
    EXPECT_EQ(carousel->txtLevelTitle->text(), "3/12");
    EXPECT_EQ(carousel->txtLevelTitle->color().a, 1.0f);
}

TEST_F(GallerySelectionManagerTest, CircularDisplacementIsClampedToTheOutermostRestItem) {
    Build(8, [](Carousel& g) {
        g.hasDisplacementTransition = true;
        g.displacementType = Carousel::DisplacementType::Circular;
        // Far beyond the limit of -2 * 320 = -640, to which the start has to cut it.
        g.maxDisplacementPos = -5000.0f;
        g.start_level = 3;
    });
    // Two items each side at full size (no scale): the outermost rest item is 2 pitches away.
    EXPECT_NEAR(carousel->maxDisplacementPos, -2.0f * kPitch, 1e-3f);
    FramesToRest();
    // The displacement grows with the distance from the centre: none at 0, the full clamped -640
    // at two pitches.
    EXPECT_NEAR(carousel->GetYPosOfCircularDisplacement(0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(carousel->GetYPosOfCircularDisplacement(2.0f * kPitch), -2.0f * kPitch, 0.5f);
    const float neighbourY = carousel->items[4]->transform().localPosition().y;
    EXPECT_LT(neighbourY, 0.0f) << "neighbours bend down along the arc";
}

TEST_F(GallerySelectionManagerTest, AnEmptyCarouselIgnoresEverything) {
    Build(0);
    Tap({0.0f, 0.0f});
    // Called directly as well, since without items there may be no scroll to trigger it. No index
    // exists to report, so the lists stay empty and the confirmed index is -1.
    carousel->OnGalleryPositionChange();
    EXPECT_TRUE(taps.empty());
    EXPECT_TRUE(quick.empty());
    EXPECT_EQ(carousel->CurrentConfirmedIndex(), -1);
}

}  // namespace
