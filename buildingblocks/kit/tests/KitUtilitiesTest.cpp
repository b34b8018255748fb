/*
 * Checks the screen scaling against hand-built cases and the random pick for empty, single and
 * repeated input. Both are called as plain static functions, so no engine is set up.
 */
#include "buildingblocks/kit/ListExtension.h"
#include "buildingblocks/kit/ScreenSizeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ScreenSizeManagerTest, ScaleIsTheWeightedGeometricMeanOfTheRatios) {
    struct Case {
        const char* name;
        glm::vec2 screen;
        float scale;
    };
    const Case cases[] = {
        {"reference", {812, 375}, 1.0f},
        {"double", {1624, 750}, 2.0f},
        {"twice as wide", {1624, 375}, std::pow(2.0f, 0.45f)},
        {"twice as high", {812, 750}, std::pow(2.0f, 0.55f)},
        {"full hd", {1920, 1080}, std::pow(1920.0f / 812.0f, 0.45f) * std::pow(1080.0f / 375.0f, 0.55f)},
    };
    // For full hd the ratios are about 2.36 and 2.88, which give a scale of about 2.635 and a
    // canvas of roughly 729 by 410.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float scale = Rhythm::ScreenSizeManager::GetScaleFactor(c.screen);
        EXPECT_NEAR(scale, c.scale, 1e-4f);
        EXPECT_NEAR(Rhythm::ScreenSizeManager::GetFixedCanvasWidth(c.screen), c.screen.x / c.scale, 1e-2f);
        EXPECT_NEAR(Rhythm::ScreenSizeManager::GetFixedCanvasHeight(c.screen), c.screen.y / c.scale, 1e-2f);
    }
    // Doubling both sides doubles the scale, so the canvas is the reference size again.
    EXPECT_NEAR(Rhythm::ScreenSizeManager::GetFixedCanvasWidth({1624, 750}), 812.0f, 1e-3f);
    EXPECT_NEAR(Rhythm::ScreenSizeManager::GetFixedCanvasHeight({1624, 750}), 375.0f, 1e-3f);
}

TEST(RandomlyPickOneTest, EmptyGivesNoneAndOneElementGivesIt) {
    EXPECT_EQ(Rhythm::ListExtension::RandomlyPickOne(std::vector<int>{}), std::nullopt);
    EXPECT_EQ(Rhythm::ListExtension::RandomlyPickOne(std::vector<std::string>{"only"}), "only");
}

TEST(RandomlyPickOneTest, TheSameTickPicksTheSameElementAndTicksReachEveryElement) {
    const std::vector<char> list{'a', 'b', 'c'};
    std::set<char> seen;
    // The ticks are fixed, so the test gives the same result on each run; 64 of them leave ample
    // room to reach three elements.
    for (uint32_t tick = 0; tick < 64; ++tick) {
        const std::optional<char> first = Rhythm::ListExtension::RandomlyPickOne(list, tick);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(Rhythm::ListExtension::RandomlyPickOne(list, tick), first) << "tick " << tick;
        seen.insert(*first);
    }
    EXPECT_EQ(seen.size(), list.size());
}

}  // namespace
