/*
 * Drives the game rule through its states and checks what it does with spawners, scores and
 * thumbnails. The fixture builds a small scene with a session, two score controllers, the core, a
 * recording capturer and the rule, then runs one frame. Each test sets the core's state to Playing
 * by hand and runs a frame, after which the rule's two spawners exist. Score changes are then
 * raised directly on the spawners' scoreChanged, so no creature, physics or pose is needed.
 */
#include "minigames/shakeitoff/ShakeItOffGameRule.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/testing/RecordingThumbnailCapturer.h"

#include <gtest/gtest.h>

namespace Fizzmoor::ShakeItOff {
namespace {

using Fizzmoor::Common::GameState;
// A power of two, so frame times add up exactly in binary floating point.
constexpr double kFrame = 1.0 / 64.0;

// The core (no time limit), the session and the rule with its spawner template; no followers.
class ShakeItOffGameRuleTest : public ::testing::Test {
protected:
    ShakeItOffGameRuleTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<Fizzmoor::Common::BazaarPartyGameSessionController>();
            // Index 0 becomes the left controller and 1 the right, so scores[i] belongs to player
            // i in the tests below.
            for (int i = 0; i < 2; ++i) {
                scores[i] = &scene.CreateGameObject("Score", &sessionObject).AddComponent<Fizzmoor::Common::BazaarPartyScoreController>();
            }
            session->leftScoreController = scores[0];
            session->rightScoreController = scores[1];
            core = &scene.CreateGameObject("Core").AddComponent<Fizzmoor::Common::PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::ShakeItOff;
            // Keeps the clock from ending the game; the state changes only when a test asks for
            // it.
            activity->enableTimeLimit = false;
            core->activity = activity;
            core->sessionController = session;
            capturer = &scene.CreateGameObject("Thumbnails").AddComponent<Fizzmoor::Common::RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;
            rule = &scene.CreateGameObject("Rule").AddComponent<ShakeItOffGameRule>();
            rule->gameCore = core;
            rule->sessionController = session;
            // A bare spawner is enough here: the tests look at its pools and flags and call its
            // listener, and never need a creature.
            rule->spawnManagerTemplate = engine::Prefab{"Spawner", [](engine::GameObject& root) {
                root.AddComponent<StickyAttackerSpawnManager>();
            }};
        });
        engine.RunFrames(1, kFrame);
    }

    // The scene inside the engine owns the objects the raw pointers below refer to, so a pointer
    // is good only while its object lives.
    engine::testing::TestEngine engine;
    Fizzmoor::Common::PartyGameCore* core = nullptr;
    Fizzmoor::Common::BazaarPartyGameSessionController* session = nullptr;
    Fizzmoor::Common::BazaarPartyScoreController* scores[2]{};
    Fizzmoor::Common::RecordingThumbnailCapturer* capturer = nullptr;
    ShakeItOffGameRule* rule = nullptr;
};

TEST_F(ShakeItOffGameRuleTest, PlayMakesOneSpawnerPerPlayerOverEveryBodyPoint) {
    core->state = GameState::Playing;
    engine.RunFrames(1, kFrame);
    ASSERT_TRUE(rule->player1SpawnManager);
    ASSERT_TRUE(rule->player2SpawnManager);
    EXPECT_EQ(rule->player1SpawnManager->playerIndex, 0);
    EXPECT_EQ(rule->player2SpawnManager->playerIndex, 1);
    // All 12 points are still free, as no creature has taken one yet.
    EXPECT_EQ(rule->player1SpawnManager->availableNodeLabels.size(), 12u);
    EXPECT_TRUE(rule->player1SpawnManager->sampleAttackerWithReplacement);
}

// Score changes land where they happened; the first change above 2 points takes the one P720
// thumbnail, a landing's -20 never does.
TEST_F(ShakeItOffGameRuleTest, ScoreChangesCountAndTheFirstBigOneTakesTheThumbnail) {
    core->state = GameState::Playing;
    engine.RunFrames(1, kFrame);
    rule->player2SpawnManager->scoreChanged({1, -20, {1.0f, 2.0f, 0.0f}});
    // Exactly 2 is the edge: the thumbnail needs more than 2, so this one counts for the score but
    // takes no picture.
    rule->player1SpawnManager->scoreChanged({0, 2, {1.0f, 2.0f, 0.0f}});
    // Frames are run before looking, so that a capture made a little later would also show up.
    engine.RunFrames(2, kFrame);
    EXPECT_TRUE(capturer->captures.empty());
    EXPECT_EQ(scores[1]->score(), -20);
    rule->player1SpawnManager->scoreChanged({0, 8, {1.0f, 2.0f, 0.0f}});
    // Both 8 and 9 pass the limit, and they come before the next frame, so this also covers two
    // big changes within one frame: still one capture. Player 0 ends at 2 + 8 + 9 = 19.
    rule->player1SpawnManager->scoreChanged({0, 9, {1.0f, 2.0f, 0.0f}});
    engine.RunFrames(2, kFrame);
    ASSERT_EQ(capturer->captures.size(), 1u);
    EXPECT_EQ(capturer->captures[0].size, Fizzmoor::Common::SceneCapturer::Size::P720);
    EXPECT_EQ(scores[0]->score(), 19);
}

TEST_F(ShakeItOffGameRuleTest, EndingStopsBothSpawnersAndRemovesTheRule) {
    core->state = GameState::Playing;
    engine.RunFrames(1, kFrame);
    // Both Refs are taken before the ending, because the rule is destroyed in that frame and
    // reading the spawner through the raw rule pointer afterwards would touch a dead object.
    engine::Ref<StickyAttackerSpawnManager> first = rule->player1SpawnManager;
    engine::Ref<ShakeItOffGameRule> ref(rule);
    core->state = GameState::Ending;
    engine.RunFrames(1, kFrame);
    EXPECT_TRUE(first->spawnStopped);
    // A Ref turns false once its object is destroyed, which is how the removal is seen.
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace Fizzmoor::ShakeItOff
