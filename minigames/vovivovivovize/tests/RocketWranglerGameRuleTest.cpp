/*
 * Checks how the game rule turns play into lives, a countdown and an end. The fixture wires a
 * core, session, timer, health bars and two spawners to the rule, then records the states the core
 * publishes. Play moves the core to Playing, after which the tests send hits through the callbacks
 * that the rule placed on the spawners, or let the timer run. They read the results from scores,
 * bars and the recorded states.
 */
#include "minigames/vovivovivovize/RocketWranglerGameRule.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/HealthBarController.h"
#include "gameruntime/scores/TimeController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::RocketWrangler {
namespace {

using Fizzmoor::Common::GameState;
constexpr double kRocketWranglerGameRuleFrame = 1.0 / 64.0;

// The core (no time limit), the session, the countdown and health bars, two spawners without
// cannons (nothing is fired) and the rule.
class RocketWranglerGameRuleTest : public ::testing::Test {
protected:
    RocketWranglerGameRuleTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<Fizzmoor::Common::BazaarPartyGameSessionController>();
            for (int i = 0; i < 2; ++i) {
                scores[i] = &scene.CreateGameObject("Score", &sessionObject).AddComponent<Fizzmoor::Common::BazaarPartyScoreController>();
                bars[i] = &scene.CreateGameObject("Bar").AddComponent<Fizzmoor::Common::HealthBarController>();
            }
            session->leftScoreController = scores[0];
            session->rightScoreController = scores[1];
            core = &scene.CreateGameObject("Core").AddComponent<Fizzmoor::Common::PartyGameCore>();
            // With the activity's own time limit off, the countdown test measures the timer that
            // the rule starts.
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::RocketWrangler;
            activity->enableTimeLimit = false;
            core->activity = activity;
            core->sessionController = session;
            timer = &scene.CreateGameObject("Timer").AddComponent<Fizzmoor::Common::TimeController>();
            rule = &scene.CreateGameObject("Rule").AddComponent<RocketWranglerGameRule>();
            rule->gameCore = core;
            rule->sessionController = session;
            rule->timeController = timer;
            // The config is shared, not copied here, so a test can still change a value such as
            // the duration before it calls Play.
            rule->gameConfig = config;
            // The spawners have no cannon, so a bare rocket component will do as a template.
            rule->rocketTemplate = engine::Prefab{"Rocket", [](engine::GameObject& root) { root.AddComponent<RocketAttacker>(); }};
            spawners[0] = &scene.CreateGameObject("S1").AddComponent<RocketAttackerSpawnManager>();
            spawners[1] = &scene.CreateGameObject("S2").AddComponent<RocketAttackerSpawnManager>();
            rule->player1SpawnManager = spawners[0];
            rule->player2SpawnManager = spawners[1];
            // The order matters: the bar at index 0 belongs to player 0 and the bar at index 1 to
            // player 1, like the scores and spawners.
            rule->healthBars = {bars[0], bars[1]};
        });
        engine.RunFrames(1, kRocketWranglerGameRuleFrame);
        // The subscription is tied to the core's destroy token, so it ends with the core.
        core->state.Subscribe([this](const GameState& state) { states.push_back(state); }).AddTo(core->destroyCancellationToken());
    }
    ~RocketWranglerGameRuleTest() override { engine::Physics2D::ResetSettings(); }

    // Runs a frame after the change so the rule has reacted before a test looks. Config changes
    // must be made before this call.
    void Play() {
        core->state = GameState::Playing;
        engine.RunFrames(1, kRocketWranglerGameRuleFrame);
    }
    // Counts how often Ending was published instead of looking at the current state, so a second
    // ending would show as 2.
    int Endings() const { return static_cast<int>(std::count(states.begin(), states.end(), GameState::Ending)); }

    std::shared_ptr<RocketWranglerGameConfig> config = std::make_shared<RocketWranglerGameConfig>();
    engine::testing::TestEngine engine;
    Fizzmoor::Common::PartyGameCore* core = nullptr;
    Fizzmoor::Common::BazaarPartyGameSessionController* session = nullptr;
    Fizzmoor::Common::BazaarPartyScoreController* scores[2]{};
    Fizzmoor::Common::HealthBarController* bars[2]{};
    Fizzmoor::Common::TimeController* timer = nullptr;
    RocketAttackerSpawnManager* spawners[2]{};
    RocketWranglerGameRule* rule = nullptr;
    std::vector<GameState> states;
};

TEST_F(RocketWranglerGameRuleTest, PlayStartsTheCountdownTheLivesAndBothSpawners) {
    Play();
    EXPECT_EQ(timer->state, Fizzmoor::Common::TimeController::TimeState::Running);
    EXPECT_EQ(timer->totalTime, 45);
    for (int i = 0; i < 2; ++i) {
        // Five lives are a full bar, so the fill is the score divided by 5.
        EXPECT_EQ(scores[i]->score(), 5) << i;
        EXPECT_FLOAT_EQ(bars[i]->targetFill(), 1.0f) << i;
        EXPECT_EQ(spawners[i]->playerIndex, i);
        EXPECT_EQ(spawners[i]->availableNodeLabels.size(), 10u);
        // The rule has hooked itself up here, and the hit test calls this same callback to stand
        // in for a rocket.
        EXPECT_TRUE(spawners[i]->scoreChanged);
    }
}

// Each hit costs its player a life (shown where it happened); lives are not held at zero: a hit
// after the last life counts down to -1 and sets Ending again.
TEST_F(RocketWranglerGameRuleTest, HitsTakeLivesAndTheLastOneEndsTheGame) {
    Play();
    // Each event names player 1 and a change of -1. Four of them leave 5 - 4 = 1 life and a fill
    // of 1 / 5 = 0.2, while player 0 keeps all five.
    for (int i = 0; i < 4; ++i) spawners[1]->scoreChanged({1, -1, {0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(scores[1]->score(), 1);
    EXPECT_FLOAT_EQ(bars[1]->targetFill(), 0.2f);
    EXPECT_EQ(scores[0]->score(), 5);
    EXPECT_EQ(Endings(), 0);
    spawners[1]->scoreChanged({1, -1, {0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(scores[1]->score(), 0);
    EXPECT_EQ(Endings(), 1);
}

TEST_F(RocketWranglerGameRuleTest, EndingStopsBothSpawnersAndRemovesTheRule) {
    Play();
    // The Ref shows that the rule was destroyed without reading through the plain pointer
    // afterwards.
    engine::Ref<RocketWranglerGameRule> ref(rule);
    core->state = GameState::Ending;
    engine.RunFrames(1, kRocketWranglerGameRuleFrame);
    EXPECT_TRUE(spawners[0]->spawnStopped);
    EXPECT_TRUE(spawners[1]->spawnStopped);
    EXPECT_FALSE(ref);
}

// The countdown's end moves the game to Ending, unless it is ending already.
TEST_F(RocketWranglerGameRuleTest, TheCountdownEndsTheGame) {
    // Shortens the game from 45 s to 3 s, before Play starts the countdown with it.
    config->gameDuration = 3;
    Play();
    // The cast cuts off the fraction: 185.6 becomes 185 frames, and with the one from Play that is
    // 2.91 s. The 12 frames below bring it to 3.09 s, just past the end.
    engine.RunFrames(static_cast<int>(2.9 / kRocketWranglerGameRuleFrame), kRocketWranglerGameRuleFrame);
    EXPECT_EQ(Endings(), 0);
    engine.RunFrames(static_cast<int>(0.2 / kRocketWranglerGameRuleFrame), kRocketWranglerGameRuleFrame);
    EXPECT_EQ(Endings(), 1);
}

TEST_F(RocketWranglerGameRuleTest, TheCountdownEndingWhileTheGameEndsAddsNothing) {
    Play();
    // No frame is run after this, so the rule has not yet been removed when the timer callback is
    // called by hand.
    core->state = GameState::Ending;
    timer->state = Fizzmoor::Common::TimeController::TimeState::Ended;
    // Taken after Ending was set, so a further Ending caused by the timer is the one thing that
    // could change the count.
    const int before = Endings();
    timer->timeDidUpdate(*timer, 0);
    EXPECT_EQ(Endings(), before);
}

}  // namespace
}  // namespace Fizzmoor::RocketWrangler
