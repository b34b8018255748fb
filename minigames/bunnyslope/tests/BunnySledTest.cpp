/*
 * Drives two sleds through a test engine frame by frame and checks how hops, the slide back and
 * the game state together decide where each bunny is. Both sleds share one game state channel,
 * which the fixture sets to Playing once the scene is loaded, so a test that needs another state
 * changes it itself. Time passes through RunFrames in steps of 1/60 s, and the results are read
 * back from the sleds.
 */
#include "minigames/bunnyslope/BunnySled.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/eventbus/GameStateChannel.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace Fizzmoor::BunnySlope {
namespace {

using Common::GameState;

// The frame counts in the tests rest on this step: a hop takes 24 frames (0.4 s), so 12 frames
// reach the top of its arc.
constexpr double kBunnySledFrame = 1.0 / 60.0;

// Two sleds at the foot of slopes of different heights, following one game state.
class BunnySledTest : public ::testing::Test {
protected:
    BunnySledTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            for (size_t k = 0; k < sleds.size(); ++k) {
                engine::GameObject& bunny = scene.CreateGameObject("Bunny");
                // The object stays inactive until footY and states are set, so the sled is not
                // switched on with its default values.
                bunny.SetActive(false);
                bunny.transform().SetPosition({-20.0f, 0.0f, 0.0f});
                BunnySled& sled = bunny.AddComponent<BunnySled>();
                sled.footY = k == 0 ? 0.7f : 4.4f;
                sled.states = states;
                sleds[k] = &sled;
                bunny.SetActive(true);
            }
        });
        states->gameState.SetValue(GameState::Playing);
    }

    // Hops sled k every `period` seconds for `seconds`.
    void HopEvery(double period, double seconds, std::array<bool, 2> which = {true, true}) {
        // The due time moves on by whole periods from 0, so a hop made a frame late does not delay
        // the ones after it. A period of 0.9 s over 20 s gives 23 calls, the last at 19.8 s. The
        // result of Hop is ignored: a call made while the bunny is in the air is lost.
        double next = 0.0;
        for (double t = 0.0; t < seconds; t += kBunnySledFrame) {
            if (t >= next) {
                for (size_t k = 0; k < sleds.size(); ++k) {
                    if (which[k]) sleds[k]->Hop();
                }
                next += period;
            }
            engine.RunFrames(1, kBunnySledFrame);
        }
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<Common::GameStateChannel> states = std::make_shared<Common::GameStateChannel>();
    std::array<BunnySled*, 2> sleds{};
};

TEST_F(BunnySledTest, SlopeIsGentleAtTheFootAndSteepAtTheTop) {
    const BunnySled& sled = *sleds[0];
    EXPECT_FLOAT_EQ(sled.SurfaceY(-9.6f), 0.7f);
    EXPECT_FLOAT_EQ(sled.SurfaceY(9.6f), 3.7f);
    EXPECT_FLOAT_EQ(sled.SurfaceY(-30.0f), 0.7f) << "clamped to the foot";
    EXPECT_FLOAT_EQ(sled.SurfaceY(30.0f), 3.7f) << "clamped to the top";
    EXPECT_FLOAT_EQ(sled.Steepness(9.6f), 10.0f * sled.Steepness(-9.6f));
    // Sliding speed follows the steepness: a quarter of slideSpeed at the foot, 2.5 times it at the top.
    EXPECT_FLOAT_EQ(sled.SlideSpeedAt(-9.6f), 0.25f * sled.slideSpeed);
    // The middle tells a curve from a straight line: 0.25 + 2.25 * 0.5 * 0.5 = 0.8125, where a
    // linear rise would give 1.375.
    EXPECT_FLOAT_EQ(sled.SlideSpeedAt(0.0f), 0.8125f * sled.slideSpeed);
    EXPECT_FLOAT_EQ(sled.SlideSpeedAt(9.6f), 2.5f * sled.slideSpeed);
    // The surface rises all the way up.
    for (float x = -9.6f; x < 9.6f; x += 0.5f) EXPECT_LT(sled.SurfaceY(x), sled.SurfaceY(x + 0.5f)) << x;
}

TEST_F(BunnySledTest, StartsOnTheSnowInsideItsRange) {
    for (BunnySled* sled : sleds) {
        EXPECT_FLOAT_EQ(sled->slopeX(), sled->lowestX) << "placed left of the range, clamped into it";
        EXPECT_FLOAT_EQ(sled->transform().position().y, sled->SurfaceY(sled->lowestX));
        EXPECT_FALSE(sled->airborne());
    }
}

TEST_F(BunnySledTest, HopCarriesTheBunnyUpInAnArcThenItSlidesBack) {
    BunnySled& sled = *sleds[0];
    const float from = sled.slopeX();
    ASSERT_TRUE(sled.Hop());
    EXPECT_TRUE(sled.airborne());
    EXPECT_FALSE(sled.Hop()) << "no second hop in the air";
    engine.RunFrames(12, kBunnySledFrame);  // 0.2 s, half the hop
    EXPECT_NEAR(sled.slopeX(), from + 0.5f * sled.hopDistance, 0.05f);
    EXPECT_NEAR(sled.transform().position().y - sled.SurfaceY(sled.slopeX()), sled.hopHeight, 0.02f) << "top of the arc";
    engine.RunFrames(12, kBunnySledFrame);
    EXPECT_FALSE(sled.airborne());
    EXPECT_NEAR(sled.slopeX(), from + sled.hopDistance, 1e-4f);
    const float landed = sled.slopeX();
    engine.RunFrames(60, kBunnySledFrame);
    EXPECT_LT(sled.slopeX(), landed) << "slides back on the snow";
    EXPECT_FLOAT_EQ(sled.transform().position().y, sled.SurfaceY(sled.slopeX())) << "on the surface";
    // glm::angle gives the size of the turn in radians, so it is compared with the arctangent of
    // the steepness, which is rise over run.
    EXPECT_NEAR(glm::angle(sled.transform().rotation()), std::atan(sled.Steepness(sled.slopeX())), 1e-4f) << "tilted with the slope";
    engine.RunFrames(60 * 10, kBunnySledFrame);
    EXPECT_FLOAT_EQ(sled.slopeX(), sled.lowestX) << "stops at the foot";
}

TEST_F(BunnySledTest, HoppingAgainOnEveryLandingReachesTheTopAndNeverPassesIt) {
    BunnySled& sled = *sleds[0];
    float highest = sled.slopeX();
    for (int k = 0; k < 60 * 15; ++k) {
        // Hopping again before the next frame leaves no time to slide; 900 frames at 24 a hop make
        // about 37 hops.
        if (!sled.airborne()) sled.Hop();
        engine.RunFrames(1, kBunnySledFrame);
        highest = std::max(highest, sled.slopeX());
        ASSERT_LE(sled.slopeX(), sled.highestX);
    }
    EXPECT_FLOAT_EQ(highest, sled.highestX);
    EXPECT_FLOAT_EQ(sleds[1]->slopeX(), sleds[1]->lowestX) << "the other bunny did not move";
}

// Fairness of the two slopes: the same pace puts both bunnies at the same place, and a faster
// pace puts a bunny higher.
TEST_F(BunnySledTest, PaceDecidesThePlaceOnEitherSlope) {
    HopEvery(0.9, 20.0);
    EXPECT_FLOAT_EQ(sleds[0]->slopeX(), sleds[1]->slopeX());
    // The last hop began at 19.8 s, so this place is taken about halfway through it. It is kept
    // now because the first sled gets no hops in the second run and slides back.
    const float steady = sleds[0]->slopeX();
    EXPECT_GT(steady, -4.0f) << "a hop every 0.9 s climbs well up";
    EXPECT_LT(steady, 8.0f) << "but not to the top";
    // The call at time 0 finds the second bunny still in the air and is refused, which leaves the
    // 13 calls from 1.5 s to 19.5 s.
    HopEvery(1.5, 20.0, {false, true});
    EXPECT_LT(sleds[1]->slopeX(), steady - 2.0f) << "a hop every 1.5 s holds the bunny lower";
}

TEST_F(BunnySledTest, MovesOnlyWhileTheGameIsActive) {
    BunnySled& sled = *sleds[0];
    states->gameState.SetValue(GameState::Setup);
    EXPECT_FALSE(sled.Hop()) << "no hop before play";
    states->gameState.SetValue(GameState::CountingDown);
    ASSERT_TRUE(sled.Hop()) << "the final countdown is still play";
    engine.RunFrames(6, kBunnySledFrame);
    states->gameState.SetValue(GameState::Ending);
    // The hop had flown 6 of its 24 frames; 18 more finish it, and the other 12 would show a slide
    // if the snow still carried the bunny after play.
    engine.RunFrames(30, kBunnySledFrame);
    EXPECT_FALSE(sled.airborne()) << "a hop under way lands";
    const float landed = sled.slopeX();
    EXPECT_NEAR(landed, sled.lowestX + sled.hopDistance, 1e-4f);
    EXPECT_FALSE(sled.Hop()) << "no hop after the end";
    engine.RunFrames(120, kBunnySledFrame);
    EXPECT_FLOAT_EQ(sled.slopeX(), landed) << "stays where it landed";
}

TEST_F(BunnySledTest, WithoutAGameStateItStaysPut) {
    BunnySled& sled = *sleds[0];
    sled.states = nullptr;
    EXPECT_FALSE(sled.Hop());
    engine.RunFrames(30, kBunnySledFrame);
    EXPECT_FLOAT_EQ(sled.slopeX(), sled.lowestX);
}

}  // namespace
}  // namespace Fizzmoor::BunnySlope
