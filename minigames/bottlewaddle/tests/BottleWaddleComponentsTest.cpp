/*
 * Runs the bottle, its spray, the game driver and the spray target as components in a test engine,
 * moving the clock by fixed frames. The bottle tests share a fixture and write energy and charge
 * straight into the adapter, so they need no player movement. The driver and target tests build a
 * new engine and scene for each case, so nothing carries over from one case to the next. Expected
 * times and scores are worked out from the components' tuning values.
 */
#include "minigames/bottlewaddle/BottleWaddleGameDriver.h"
#include "minigames/bottlewaddle/SodaBottle.h"
#include "minigames/bottlewaddle/WaterSprayController.h"
#include "minigames/bottlewaddle/WaterSprayTarget.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/common/CrazyMotionAdapter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::BottleWaddle {
namespace {

using Fizzmoor::Common::CrazyMotionAdapter;
using Fizzmoor::Common::GameState;

// At 0.02 s a frame, 50 frames make one second; the frame counts below are seconds divided by
// this.
constexpr double kFrame = 1.0 / 50.0;

// One idle state and one bool are enough, because the tests read the flag back and not the
// animation it would drive.
std::shared_ptr<engine::AnimatorController> Flag(const char* parameter) {
    return engine::AnimatorController::Create("Flag", {{parameter, engine::AnimatorControllerParameterType::Bool}}, {},
                                              {{"Idle", "", 1.0f, ""}}, {}, "Idle");
}

// One bottle with its adapter (energy and charge set by the test), five charge levels, its spray
// and the game state channel.
class BottleTest : public ::testing::Test {
protected:
    BottleTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& root = scene.CreateGameObject("Bottle");
            adapter = &root.AddComponent<CrazyMotionAdapter>();
            adapter->detectionExpirationTime = 1e9f;
            animator = &root.AddComponent<engine::Animator>();
            animator->SetController(Flag(SodaBottle::kIsShaking));
            bottle = &root.AddComponent<SodaBottle>();
            bottle->gameStateChannel = channel;
            bottle->crazyMotionAdapter = adapter;
            bottle->bottleShakeAnimator = animator;
            bottle->onShakeAboveThreshold.Add([this] { ++signals; });
            // The levels stand at 0.2, 0.4, 0.6, 0.8 and 1.0 of the maximum charge and start
            // unlit, in rising order, so levels[4] is the top one.
            for (int i = 0; i < 5; ++i) {
                engine::GameObject& level = scene.CreateGameObject("Level", &root);
                level.SetActive(false);
                levels.push_back(&level);
                bottle->shakeEnergyLevelEffectsList.push_back({0.2f * float(i + 1), &level});
            }
            engine::GameObject& sprayObject = scene.CreateGameObject("Spray", &root);
            particles = &sprayObject.AddComponent<engine::ParticleSystem>();
            // With this off, particles that play show that the controller started them.
            particles->main.playOnAwake = false;
            spreading = &sprayObject.AddComponent<engine::Animator>();
            spreading->SetController(Flag(WaterSprayController::kIsSpreading));
            spray = &sprayObject.AddComponent<WaterSprayController>();
            spray->crazyMotionTracker = adapter;
            spray->waterSprayParticleSystem = particles;
            spray->bottleSpreadingAnimator = spreading;
            spray->sodaBottle = bottle;
            // Activating this object is what opens the spray, so it stays inactive until a test
            // wants that.
            sprayObject.SetActive(false);
        });
        engine.RunFrames(1, kFrame);
        // The controller only ever clears this flag. Setting it here lets the wind-down test see
        // it change.
        spreading->SetBool(WaterSprayController::kIsSpreading, true);
    }

    int Lit() const {
        int n = 0;
        for (engine::GameObject* level : levels) n += level->activeSelf() ? 1 : 0;
        return n;
    }

    // The raw pointers below point into the scene loaded in this engine. The default values of
    // these members are in place before the constructor body runs, so it can already use the
    // channel and the list of levels.
    engine::testing::TestEngine engine;
    std::shared_ptr<Common::GameStateChannel> channel = std::make_shared<Common::GameStateChannel>();
    CrazyMotionAdapter* adapter = nullptr;
    engine::Animator* animator = nullptr;
    SodaBottle* bottle = nullptr;
    std::vector<engine::GameObject*> levels;
    engine::ParticleSystem* particles = nullptr;
    engine::Animator* spreading = nullptr;
    WaterSprayController* spray = nullptr;
    int signals = 0;
};

TEST_F(BottleTest, NothingHappensOutsidePlay) {
    // This energy is above the shaking threshold and this charge would light all five levels, so
    // the game state alone holds the bottle back.
    adapter->energy = 8.0f;
    adapter->totalEnergy = 1000.0f;
    for (GameState state : {GameState::Initializing, GameState::Setup, GameState::Ending}) {
        channel->gameState = state;
        engine.RunFrames(20, kFrame);
    }
    EXPECT_EQ(signals, 0);
    EXPECT_FALSE(bottle->isShaking);
    EXPECT_EQ(Lit(), 0);
}

TEST_F(BottleTest, ShakesAreSignalledAtMostEveryTenthOfASecond) {
    channel->gameState = GameState::Playing;
    adapter->energy = 3.0f;  // the threshold counts
    engine.RunFrames(50, kFrame);
    // One second at one signal per tenth of a second gives 10; the tolerance of one allows for
    // where the first and last signals fall.
    EXPECT_NEAR(signals, 10, 1);
    // Just under the threshold of 3, so the count has to stay at zero for the whole second.
    adapter->energy = 2.9f;
    signals = 0;
    engine.RunFrames(50, kFrame);
    EXPECT_EQ(signals, 0);
}

TEST_F(BottleTest, EnergyHoveringAtTheThresholdChangesTheShakingLookAtMostEveryTwoSeconds) {
    channel->gameState = GameState::CountingDown;
    std::vector<double> changes;
    bool last = false;
    // Ten seconds in which the energy crosses the threshold on every frame. A look that followed
    // it directly would change about 500 times.
    for (int frame = 0; frame < 500; ++frame) {
        adapter->energy = frame % 2 == 0 ? 3.1f : 2.9f;
        engine.RunFrames(1, kFrame);
        const bool shaking = animator->GetBool(SodaBottle::kIsShaking);
        if (shaking != last) changes.push_back(frame * kFrame);
        last = shaking;
    }
    // At least three changes are required, or the loop over the gaps could pass with nothing to
    // compare.
    ASSERT_GE(changes.size(), 3u);
    // The small tolerance absorbs rounding in frame * kFrame.
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i] - changes[i - 1], 2.0 - 1e-6);
}

TEST_F(BottleTest, LevelsLightAsTheChargeGrows) {
    channel->gameState = GameState::Playing;
    struct Case {
        float charge;
        int lit;
    };
    // With a maximum of 1000, the third level needs 600: 599 still lights two and 600 lights
    // three, so a level's own fraction counts as reached. The cases run on one bottle and the
    // charge only rises.
    for (const Case& c : {Case{100.0f, 0}, Case{200.0f, 1}, Case{599.0f, 2}, Case{600.0f, 3}, Case{1000.0f, 5}}) {
        adapter->totalEnergy = c.charge;
        engine.RunFrames(1, kFrame);
        EXPECT_EQ(Lit(), c.lit) << c.charge;
    }
}

TEST_F(BottleTest, TheSprayLastsLongerTheMoreTheBottleWasCharged) {
    struct Case {
        float charge;
        float full;
        float whole;
    };
    // Charges of 0 and 100 both meet the floor, 0.2 x 15 = 3 s; 500 of 1000 gives 0.5 x 15 = 7.5
    // s. The whole length adds the 3 s wind-down. The charge is set on the spray itself, so it
    // need not be opened.
    for (const Case& c : {Case{0.0f, 3.0f, 6.0f}, Case{100.0f, 3.0f, 6.0f}, Case{500.0f, 7.5f, 10.5f}, Case{1000.0f, 15.0f, 18.0f}}) {
        spray->totalEnergy = c.charge;
        EXPECT_FLOAT_EQ(spray->SprayDuration(), c.full) << c.charge;
        EXPECT_FLOAT_EQ(spray->GetSprayDuration(), c.whole) << c.charge;
    }
}

TEST_F(BottleTest, AnOpenedSprayRunsItsSpeedsThenWindsDownLevelsFromTheTopAndStops) {
    channel->gameState = GameState::Playing;
    adapter->totalEnergy = 1000.0f;
    engine.RunFrames(1, kFrame);
    ASSERT_EQ(Lit(), 5);
    // The charge has to outlast this call, because the spray reads it from the adapter when it is
    // activated on the next line.
    adapter->Stop();
    spray->gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(spray->totalEnergy, 1000.0f);
    EXPECT_TRUE(particles->isPlaying());
    channel->gameState = GameState::Ending;  // the bottle no longer lights levels
    engine.RunFrames(1, kFrame);
    // After one frame the speed is about 5 + 10 x 0.02 / 18 = 5.01.
    EXPECT_NEAR(particles->main.startSpeed.min, 5.0f, 0.05f) << "slow at first";
    EXPECT_NEAR(particles->main.startSpeed.max, particles->main.startSpeed.min * 1.2f, 1e-4f);
    engine.RunFrames(int(14.9 / kFrame), kFrame);
    EXPECT_EQ(Lit(), 5) << "all levels stay lit for the full spray";
    // Near the end of the 15 s the linear curve gives about 5 + 10 x 14.9 / 18 = 13.3.
    EXPECT_GT(particles->main.startSpeed.min, 10.0f);
    engine.RunFrames(int(1.2 / kFrame), kFrame);  // 0.4 of the wind-down
    // About 1.1 s of the 3 s wind-down have passed, so the limit is near 0.63: the levels at 0.8
    // and 1.0 are out and the one at 0.6 is still lit.
    EXPECT_EQ(Lit(), 3) << "the top levels went out first";
    EXPECT_TRUE(levels[0]->activeSelf());
    EXPECT_FALSE(levels[4]->activeSelf());
    // This passes the whole length of 18 s, so the spray has taken its final step and stopped.
    engine.RunFrames(int(2.0 / kFrame), kFrame);
    EXPECT_EQ(Lit(), 0);
    EXPECT_FALSE(particles->isEmitting());
    EXPECT_FALSE(spreading->GetBool(WaterSprayController::kIsSpreading));
    EXPECT_TRUE(spray->finished());
}

TEST(BottleWaddleGameDriverTest, TheCountdownStartsThreeSecondsBeforeTheLongestSprayEndsAndNotBeforeFiveSeconds) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> sprays;  // maxSprayDuration, animationDuration at no charge
        double countdownAfter;
    };
    // These sprays have no tracker and so run at the floor of 0.2: 0.2 x 15 + 3 = 6 s and 0.2 x 75
    // + 3 = 18 s, and the countdown starts at 18 - 3 = 15 s. In the second case the longest is 5
    // s, so the floor of 8 applies and 8 - 3 = 5 s. An empty list ends at the same floor.
    const Case cases[] = {
        {"6 s and 18 s", {{15.0f, 3.0f}, {75.0f, 3.0f}}, 15.0},
        {"4 s and 5 s: the floor of 8", {{15.0f, 1.0f}, {20.0f, 1.0f}}, 5.0},
        {"no sprays", {}, 5.0},
    };
    for (const Case& c : cases) {
        engine::testing::TestEngine engine;
        Common::PartyGameCore* core = nullptr;
        BottleWaddleGameDriver* driver = nullptr;
        int starts = 0;
        engine.LoadScene([&](engine::Scene& scene) {
            core = &scene.CreateGameObject("Core").AddComponent<Common::PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->enableTimeLimit = false;
            core->activity = activity;
            driver = &scene.CreateGameObject("Driver").AddComponent<BottleWaddleGameDriver>();
            for (auto [max, wind] : c.sprays) {
                auto& spray = scene.CreateGameObject("Spray").AddComponent<WaterSprayController>();
                spray.maxSprayDuration = max;
                spray.animationDuration = wind;
                driver->sprayControllers.emplace_back(&spray);
            }
            driver->onGameStart.Add([&] { ++starts; });
        });
        // The driver gets one frame to find the core before the state changes; the next frame has
        // to raise onGameStart exactly once.
        engine.RunFrames(1, kFrame);
        EXPECT_EQ(driver->gameCore.get(), core) << c.name << ": found in the scene";
        core->state = GameState::Playing;
        engine.RunFrames(1, kFrame);
        EXPECT_EQ(starts, 1) << c.name;
        EXPECT_FLOAT_EQ(driver->CalculateAndScheduleGameEnd(), c.countdownAfter + Common::PartyGameCore::kCountdownSeconds)
            << c.name << ": the seconds to the end, which the HUD timer counts";
        // The checks stand two frames before and two frames after the expected moment, which pins
        // the countdown to within 0.04 s. For 5 s that is frame 248 and frame 252.
        engine.RunFrames(int(c.countdownAfter / kFrame) - 2, kFrame);
        EXPECT_EQ(core->state.Value(), GameState::Playing) << c.name;
        engine.RunFrames(4, kFrame);
        EXPECT_EQ(core->state.Value(), GameState::CountingDown) << c.name;
    }
}

TEST(WaterSprayTargetTest, EachDropScoresAndTheHitLookEndsOneSecondAfterTheLast) {
    struct Case {
        float pointsPerHit;
        int hits;
        int points;
    };
    // Halves go to the even neighbour on each hit: 2.5 counts as 2, so four hits make 8, and 3.5
    // counts as 4, so two hits make 8.
    for (const Case& c : {Case{1.0f, 30, 30}, Case{2.5f, 4, 8}, Case{3.5f, 2, 8}}) {
        engine::testing::TestEngine engine;
        WaterSprayTarget* target = nullptr;
        Common::BazaarPartyScoreController* side = nullptr;
        engine::ParticleSystem* splash = nullptr;
        engine::Animator* look = nullptr;
        int raised = 0;
        engine.LoadScene([&](engine::Scene& scene) {
            side = &scene.CreateGameObject("Side").AddComponent<Common::BazaarPartyScoreController>();
            auto& points = scene.CreateGameObject("Points", &side->gameObject()).AddComponent<Common::PointsScoreController>();
            points.scoreController = side;
            engine::GameObject& object = scene.CreateGameObject("Target");
            splash = &scene.CreateGameObject("Splash", &object).AddComponent<engine::ParticleSystem>();
            look = &object.AddComponent<engine::Animator>();
            look->SetController(Flag(WaterSprayTarget::kIsGettingSpread));
            target = &object.AddComponent<WaterSprayTarget>();
            target->pointsScoreController = &points;
            target->pointsPerParticleHit = c.pointsPerHit;
            target->onHitParticleSystem = splash;
            target->onGettingHitAnimators.emplace_back(look);
            target->onHitByParticle.Add([&] { ++raised; });
        });
        engine.RunFrames(1, kFrame);
        EXPECT_FALSE(splash->isPlaying());
        // The target ignores both arguments of the collision, so an empty system and a default
        // particle will do.
        engine::ParticleSystem spray;
        for (int i = 0; i < c.hits; ++i) {
            target->OnParticleCollision(spray, engine::Particle{});
            engine.RunFrames(1, kFrame);
        }
        EXPECT_EQ(side->score(), c.points) << c.pointsPerHit;
        EXPECT_EQ(raised, c.hits);
        EXPECT_TRUE(splash->isPlaying());
        EXPECT_TRUE(look->GetBool(WaterSprayTarget::kIsGettingSpread));
        // With the last frame of the loop these make 50 frames, one second since the last hit. The
        // look ends only when more than that has passed, which the three frames further down bring
        // about.
        engine.RunFrames(49, kFrame);
        EXPECT_TRUE(look->GetBool(WaterSprayTarget::kIsGettingSpread)) << "still within the second";
        engine.RunFrames(3, kFrame);
        EXPECT_FALSE(look->GetBool(WaterSprayTarget::kIsGettingSpread));
        EXPECT_FALSE(splash->isPlaying());
    }
}

}  // namespace
}  // namespace Fizzmoor::BottleWaddle
