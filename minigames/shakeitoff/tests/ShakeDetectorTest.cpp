#include "minigames/shakeitoff/ShakeDetector.h"
#include "minigames/shakeitoff/ShakeItOffGameConfig.h"
#include "minigames/shakeitoff/StickyAttacker.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Fizzmoor::ShakeItOff {
namespace {

// A pose frame of `player` at `time` with `ppi` pixels per inch.
Lumo::PlayerPose Frame(double time, double ppi = 2.0, int player = 0) {
    auto pose = std::make_shared<Lumo::Pose>();
    pose->pixelsPerInch = ppi;
    return Lumo::PlayerPose(pose, time, player);
}

// With 2 pixels per inch the adjusted force is the joint force itself.
glm::vec3 Pull(float force) { return {0.0f, force, 0.0f}; }

// The shake sequence: the frame that passes the threshold starts a shake (and says so); the next
// frame sets the continuation mark whatever the pull; a later frame over the threshold clears it
// and, 0.15 s after the start, the joint breaks.
TEST(ShakeDetectorTest, AShakeStartsContinuesAndBreaksTheJointAfterItsTime) {
    engine::testing::TestEngine engine;
    ShakeDetector detector;
    const glm::vec3 velocity(3.0f, 2.0f, 0.0f);
    detector.ejectionVelocitySamples.Add(velocity);  // the draw of which velocities are kept is random
    const struct {
        double time;
        float force;
        bool starts;
        bool marked;
        bool breaks;
    } frames[] = {
        {0.00, 119.0f, false, false, false},  // below 120: nothing
        {0.03, 120.0f, true, false, false},   // starts
        {0.06, 0.0f, false, true, false},     // the mark, whatever the pull
        {0.09, 130.0f, false, false, false},  // over: mark cleared, but only 0.06 s in
        {0.12, 10.0f, false, true, false},    // marked again
        {0.15, 200.0f, false, false, false},  // cleared; 0.12 s in
        {0.18, 125.0f, false, true, false},   // marked: no break while marked
        {0.21, 121.0f, false, false, true},   // cleared, 0.18 s in: breaks
    };
    for (const auto& f : frames) {
        EXPECT_EQ(detector.UpdateState(Frame(f.time), Pull(f.force), velocity), f.starts) << f.time;
        EXPECT_EQ(detector.awaitingShakeStartTime.has_value(), f.marked) << f.time;
        EXPECT_EQ(detector.BreakJointWithVelocity(0, f.time).has_value(), f.breaks) << f.time;
    }
}

// A frame under the threshold resets the shake only once 0.1 s have passed since the mark.
TEST(ShakeDetectorTest, AWeakFrameResetsOnlyAfterTheGraceTime) {
    engine::testing::TestEngine engine;
    ShakeDetector detector;
    detector.UpdateState(Frame(0.0), Pull(150.0f), {});
    detector.UpdateState(Frame(0.02), Pull(0.0f), {});  // mark at 0.02
    detector.UpdateState(Frame(0.1), Pull(0.0f), {});
    EXPECT_TRUE(detector.shakeStartTime.has_value()) << "0.08 s after the mark";
    detector.UpdateState(Frame(0.13), Pull(0.0f), {});
    EXPECT_FALSE(detector.shakeStartTime.has_value()) << "0.11 s after the mark";
    EXPECT_FALSE(detector.awaitingShakeStartTime.has_value());
    EXPECT_EQ(detector.ejectionVelocitySamples.Count(), 0);
}

// The threshold is 120 on a normal body point and 38.4 on a hard one, on the force scaled by
// 2 / pixels per inch: a player twice the size on screen needs twice the pull. A pose without a
// size never counts a pull.
TEST(ShakeDetectorTest, TheThresholdDependsOnTheBodyPointAndThePlayersSize) {
    engine::testing::TestEngine engine;
    const struct {
        bool hard;
        double ppi;
        float force;
        bool starts;
    } cases[] = {{false, 2.0, 120.0f, true}, {false, 2.0, 119.9f, false}, {true, 2.0, 38.4f, true},
                 {true, 2.0, 38.3f, false},  {false, 4.0, 239.0f, false}, {false, 4.0, 240.0f, true},
                 {false, 1.0, 60.0f, true},  {false, 0.0, 1.0e6f, false}};
    for (const auto& c : cases) {
        ShakeDetector detector;
        detector.SetIsHardNode(c.hard);
        EXPECT_EQ(detector.UpdateState(Frame(0.0, c.ppi), Pull(c.force), {}), c.starts)
            << c.hard << " " << c.ppi << " " << c.force;
    }
}

// The fling: the sample reaching furthest towards the opponent, at most 54 long, then x at least
// 5.4 and at most 13.5 either way and y between 10.8 and 12.825.
TEST(ShakeDetectorTest, TheFlingIsTheBestSampleHeldToItsBounds) {
    engine::testing::TestEngine engine;
    const struct {
        int player;
        std::vector<glm::vec3> samples;
        glm::vec3 fling;
    } cases[] = {
        {0, {{-3.0f, 20.0f, 0.0f}}, {5.4f, 10.8f, 0.0f}},  // none towards: (0, 0, 0) is kept
        {1, {{3.0f, 20.0f, 0.0f}}, {5.4f, 10.8f, 0.0f}},   // for player two that is away from the opponent
        {0, {{2.0f, 1.0f, 0.0f}, {8.0f, 12.0f, 0.0f}, {6.0f, 30.0f, 0.0f}}, {8.0f, 12.0f, 0.0f}},
        {1, {{-7.0f, 11.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}}, {-7.0f, 11.0f, 0.0f}},
        {0, {{90.0f, 120.0f, 5.0f}}, {13.5f, 12.825f, 0.0f}},  // limited to 54, then clamped
        {1, {{-30.0f, -4.0f, 0.0f}}, {-13.5f, 10.8f, 0.0f}},
    };
    for (const auto& c : cases) {
        ShakeDetector detector;
        for (const glm::vec3& sample : c.samples) detector.ejectionVelocitySamples.Add(sample);
        const std::optional<glm::vec3> fling = detector.CalculateEjectionVelocityFromSamples(c.player);
        ASSERT_TRUE(fling.has_value());
        EXPECT_NEAR(fling->x, c.fling.x, 1e-4f) << c.player << " " << c.samples[0].x;
        EXPECT_NEAR(fling->y, c.fling.y, 1e-4f) << c.player << " " << c.samples[0].x;
        EXPECT_EQ(fling->z, 0.0f);
    }
}

TEST(ShakeDetectorTest, WithoutSamplesTheJointStaysAndTheErrorIsLogged) {
    engine::testing::TestEngine engine;
    ShakeDetector detector;
    detector.UpdateState(Frame(0.0), Pull(150.0f), {});
    EXPECT_FALSE(detector.BreakJointWithVelocity(0, 0.2).has_value());
    EXPECT_TRUE(engine.log().Contains("No samples available"));
}

TEST(ShakeDetectorTest, TowardsTheOpponentIsRightForPlayerOneAndLeftForPlayerTwo) {
    EXPECT_TRUE(ShakeDetector::IsVelocityTowardsOpponent(0, {1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(ShakeDetector::IsVelocityTowardsOpponent(0, {0.0f, 5.0f, 0.0f}));
    EXPECT_TRUE(ShakeDetector::IsVelocityTowardsOpponent(1, {-1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(ShakeDetector::IsVelocityTowardsOpponent(1, {1.0f, 0.0f, 0.0f}));
}

// Points that decay: the removal points less the seconds stuck, rounded half to even, never
// below 0.
TEST(ShakeOffPointsTest, PointsShrinkWithTheTimeStuck) {
    const struct {
        int points;
        double seconds;
        int expected;
    } cases[] = {{10, 0.0, 10}, {10, 0.4, 10}, {10, 0.5, 10}, {10, 1.5, 8}, {10, 2.5, 8},
                 {10, 9.6, 0},  {10, 10.0, 0}, {10, 14.0, 0}, {5, 1.2, 4},  {5, 3.5, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(StickyAttacker::ShakeOffPoints(c.points, c.seconds), c.expected) << c.points << " " << c.seconds;
    }
}

TEST(ShakeItOffRampTest, TheSpawnIntervalRisesFromTwoToFiveSeconds) {
    const ShakeItOffGameConfig config;
    const struct {
        float elapsed;
        float interval;
    } cases[] = {{0.0f, 2.0f}, {15.0f, 3.0f}, {45.0f, 5.0f}, {60.0f, 5.0f}};
    for (const auto& c : cases) EXPECT_NEAR(config.SpawnInterval(c.elapsed), c.interval, 1e-5f) << c.elapsed;
}

}  // namespace
}  // namespace Fizzmoor::ShakeItOff
