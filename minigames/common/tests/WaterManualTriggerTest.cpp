/*
 * Checks that a trigger turns a strength and a point into column speeds on a water surface, and
 * that the surface then moves, settles and splashes as set. Build makes a pond 10 units wide with
 * 11 columns, so column i lies at x = i - 5. Most tests read the speeds straight after the ripple,
 * before a frame can spread them; the settling test runs frames to see the heights change.
 */
#include "minigames/common/WaterManualTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"
#include "minigames/common/WaterSurface2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

constexpr double kWaterManualTriggerFrame = 0.02;

// Carries no behaviour; it only lets a test find and count the splashes made from the template.
class SplashMark : public engine::Component {};

class WaterManualTriggerTest : public ::testing::Test {
protected:
    WaterManualTriggerTest() { Build(); }

    // Replaces the scene and both pointers, so a test can call it again to start from still water.
    void Build() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& pond = scene.CreateGameObject("Water");
            pond.transform().SetPosition({0.0f, 2.0f, 0.0f});
            water = &pond.AddComponent<WaterSurface2D>();
            water->width = 10.0f;
            water->columns = 11;  // one column per unit, x -5..5
            water->splashTemplate = engine::Prefab{"Splash", [](engine::GameObject& root) { root.AddComponent<SplashMark>(); }};
            trigger = &pond.AddComponent<WaterManualTrigger>();
            trigger->water = water;
            trigger->wavePosition = {2.0f, 2.0f};
        });
    }

    engine::testing::TestEngine engine;
    WaterSurface2D* water = nullptr;
    WaterManualTrigger* trigger = nullptr;
};

TEST_F(WaterManualTriggerTest, RipplesStrikeTheColumnUnderThePointWithTheirStrengthAndDirection) {
    struct Case {
        const char* name;
        std::optional<float> strength;
        bool pullDown;
        bool manual;
        float column7Speed;
    };
    // Column 7 lies at x 2; speedPerStrength 6.
    for (const Case& c : {Case{"manual, default factor, down", std::nullopt, true, true, -3.0f},
                          Case{"given strength", 2.0f, true, false, -12.0f},
                          Case{"lifting", std::nullopt, false, false, 3.0f}}) {
        Build();
        // Smoothing would also move the neighbours, and this test expects every column but the
        // seventh to stay at 0.
        trigger->smoothRipple = false;
        trigger->pullWaterDown = c.pullDown;
        if (c.manual) {
            trigger->ManuallyTriggerRipple();
        } else {
            // x 2.2 lies nearest to column 7 at x 2. The y of 0 is well below the surface at 2 and
            // must not matter.
            trigger->GenerateRipple({2.2f, 0.0f}, c.strength);
        }
        const auto& speeds = water->speeds();
        for (size_t i = 0; i < speeds.size(); ++i) {
            EXPECT_FLOAT_EQ(speeds[i], i == 7 ? c.column7Speed : 0.0f) << c.name << " column " << i;
        }
    }
}

TEST_F(WaterManualTriggerTest, ASmoothRippleSpreadsToNeighboursByTheFactor) {
    trigger->smoothingFactor = 0.5f;
    trigger->GenerateRipple({0.0f, 2.0f}, 1.0f);
    const auto& speeds = water->speeds();
    // The struck column at x 0 gets 1 * 6 downwards, and each column further out gets half of the
    // one before: 6, 3, 1.5, the same on both sides.
    EXPECT_FLOAT_EQ(speeds[5], -6.0f);
    EXPECT_FLOAT_EQ(speeds[4], -3.0f);
    EXPECT_FLOAT_EQ(speeds[6], -3.0f);
    EXPECT_FLOAT_EQ(speeds[3], -1.5f);
    EXPECT_FLOAT_EQ(speeds[7], -1.5f);
}

TEST_F(WaterManualTriggerTest, TheSurfaceDipsThenSettlesBack) {
    trigger->ManuallyTriggerRipple();
    // Five frames are 0.1 s, enough to see the dip; the 600 that follow are 12 s, enough for the
    // waves to die down.
    engine.RunFrames(5, kWaterManualTriggerFrame);
    EXPECT_LT(water->SurfaceHeightAt(2.0f), 2.0f - 0.05f) << "pushed down";
    engine.RunFrames(600, kWaterManualTriggerFrame);
    const auto& heights = water->displacements();
    // Displacements can be above or below rest, so the largest is picked by absolute value; a
    // plain maximum would miss a deep trough.
    const float largest = std::abs(*std::max_element(heights.begin(), heights.end(),
                                                     [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_LT(largest, 0.01f);
}

TEST_F(WaterManualTriggerTest, OutsideTheWaterNothingMoves) {
    // The water ends at x 5, so 7 must be dropped rather than moved to the last column.
    trigger->GenerateRipple({7.0f, 2.0f}, 1.0f);
    for (float s : water->speeds()) EXPECT_EQ(s, 0.0f);
}

TEST_F(WaterManualTriggerTest, TheSplashIsMadeOnlyWhenAsked) {
    trigger->ManuallyTriggerRipple();
    // The first ripple leaves no splash, so the single one found later belongs to the second call.
    EXPECT_TRUE(engine.scenes().FindAll<SplashMark>(false).empty());
    trigger->playParticleEffect = true;
    trigger->ManuallyTriggerRipple();
    EXPECT_EQ(engine.scenes().FindAll<SplashMark>(false).size(), 1u);
}

TEST_F(WaterManualTriggerTest, WithoutWaterTheRippleIsLogged) {
    // A missing surface must lead to a log message instead of a null access.
    trigger->water = nullptr;
    trigger->ManuallyTriggerRipple();
    EXPECT_TRUE(engine.log().Contains(WaterManualTrigger::kNoWater));
}

}  // namespace
}  // namespace Fizzmoor::Common
