/*
 * Tests the game rule in a small scene with real hands, heads and launchers for two players. Build
 * puts the scene together and runs a frame, Play switches the core to the playing state, and
 * Detection makes the poses that the core's event hands to the rule. The tests then call the
 * rule's handlers directly or step frames, and read scores, captures and live fish. Time moves
 * only through RunFrames, which makes the frame counts exact.
 */
#include "minigames/deroruri/DeroRuriGameRule.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/records/PoseNode.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/testing/RecordingThumbnailCapturer.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"
#include "minigames/deroruri/FishBehaviour.h"
#include "minigames/deroruri/FishSpawnManager.h"
#include "minigames/deroruri/HandCollider.h"
#include "minigames/deroruri/HeadNestBehaviour.h"
#include "minigames/deroruri/PlayerHandColliders.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::DeroRuri {
namespace {

using Fizzmoor::Common::BazaarPartyGameSessionController;
using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// 1/64 has an exact binary form, so 64 frames add up to exactly one second without rounding drift.
constexpr double kDeroRuriGameRuleFrame = 1.0 / 64.0;

// Holds one engine and scene per test; gtest makes a new fixture for each TEST_F, so scores and
// fish do not carry over.
class DeroRuriGameRuleTest : public ::testing::Test {
protected:
    // Physics2D settings are static and outlive a fixture, so they are reset before and after each
    // test.
    DeroRuriGameRuleTest() { engine::Physics2D::ResetSettings(); }
    ~DeroRuriGameRuleTest() override { engine::Physics2D::ResetSettings(); }

    // Call once at the start of a test. The shared config goes to the rule, the heads, the
    // launchers and later the fish, so they all see the same values.
    void Build() {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<BazaarPartyGameSessionController>();
            left = &scene.CreateGameObject("Left", &sessionObject).AddComponent<BazaarPartyScoreController>();
            right = &scene.CreateGameObject("Right", &sessionObject).AddComponent<BazaarPartyScoreController>();
            session->leftScoreController = left;
            session->rightScoreController = right;
            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::DeroRuri;
            // Without a time limit a round ends when the test sets the state, not because frames
            // went by.
            activity->enableTimeLimit = false;
            core->activity = activity;
            core->sessionController = session;
            capturer = &scene.CreateGameObject("Capturer").AddComponent<Fizzmoor::Common::RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;

            rule = &scene.CreateGameObject("Rule").AddComponent<DeroRuriGameRule>();
            rule->gameCore = core;
            rule->sessionController = session;
            rule->gameConfig = config;
            for (int player = 0; player < 2; ++player) {
                engine::GameObject& handsObject = scene.CreateGameObject("Hands");
                auto& hands = handsObject.AddComponent<PlayerHandColliders>();
                hands.playerIndex = player;
                for (int side = 0; side < 2; ++side) {
                    engine::GameObject& hand = scene.CreateGameObject("Hand", &handsObject);
                    // Kinematic, so gravity and collisions do not push the hands about.
                    hand.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                    hand.AddComponent<engine::CircleCollider2D>();
                    (side == 0 ? hands.leftHandCollider : hands.rightHandCollider) = &hand.AddComponent<HandCollider>();
                }
                rule->playerHandColliders[static_cast<size_t>(player)] = &hands;
                engine::GameObject& headObject = scene.CreateGameObject("Head");
                headObject.AddComponent<engine::CircleCollider2D>();
                auto& head = headObject.AddComponent<HeadNestBehaviour>();
                // No effect prefabs, sound or audio source are set here; the head skips each of
                // them when it is absent.
                head.playerIndex = player;
                head.gameConfig = config;
                rule->playerHeadNests[static_cast<size_t>(player)] = &head;
                engine::GameObject& launcherObject = scene.CreateGameObject("Launcher");
                // The launchers stand at x = -5 and 5, so the two players' fish start well apart.
                launcherObject.transform().SetPosition({player == 0 ? -5.0f : 5.0f, 2.5f, 0.0f});
                auto& launcher = launcherObject.AddComponent<FishSpawnManager>();
                launcher.gameConfig = config;
                launcher.playerIndex = player;
                // The template is a function run for each launched fish. It captures the fixture,
                // which is fine because the engine that launches is one of its members.
                launcher.fishTemplate = engine::Prefab{"Fish", [this](engine::GameObject& root) {
                    root.SetTag("NestAttacker");
                    // Without gravity a launched fish is not pulled down out of the scene while
                    // frames run.
                    root.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
                    root.AddComponent<engine::CircleCollider2D>();
                    root.AddComponent<FishBehaviour>().gameConfig = config;
                }};
                rule->spawnManagers[static_cast<size_t>(player)] = &launcher;
            }
        });
        // The components get one frame before a test uses them; the tests rely on the rule having
        // its playerScores after this.
        engine.RunFrames(1, kDeroRuriGameRuleFrame);
    }

    // Player slots with the given arm nodes detected (right wrist, right elbow, left wrist, left
    // elbow); an empty list leaves the slot without a pose.
    static std::shared_ptr<Lumo::PoseDetection> Detection(const std::array<std::vector<bool>, 2>& arms) {
        // Index i of the outer array is the player, and index k of the inner list is the arm node.
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {256, 144};
        std::vector<std::shared_ptr<Lumo::PlayerPose>> slots;
        for (int i = 0; i < 2; ++i) {
            if (arms[static_cast<size_t>(i)].empty()) {
                // A null entry keeps the place of the missing player, so the other one stays at
                // its own index.
                slots.push_back(nullptr);
                continue;
            }
            auto pose = std::make_shared<Lumo::Pose>();
            // The order here must match the order of the flags: {false, true, true, true} means
            // that just the right wrist is missing.
            const int nodes[4] = {Lumo::Pose::kRightWristNodeIndex, Lumo::Pose::kRightElbowNodeIndex,
                                  Lumo::Pose::kLeftWristNodeIndex, Lumo::Pose::kLeftElbowNodeIndex};
            for (int k = 0; k < 4; ++k) {
                pose->nodes[static_cast<size_t>(nodes[k])]->isDetected = arms[static_cast<size_t>(i)][static_cast<size_t>(k)];
            }
            slots.push_back(std::make_shared<Lumo::PlayerPose>(pose, 0.0, i));
        }
        detection->playerPoseByPlayerIndex = slots;
        return detection;
    }

    // Sets the state directly, with no countdown or session flow, then runs one frame so that the
    // rule can notice it.
    void Play() {
        core->state = GameState::Playing;
        engine.RunFrames(1, kDeroRuriGameRuleFrame);
    }

    // Declared first and so destroyed last, after the members below it. The raw pointers below
    // point into its scene and own nothing; they are valid while their objects live.
    engine::testing::TestEngine engine;
    std::shared_ptr<DeroRuriGameConfig> config = std::make_shared<DeroRuriGameConfig>();
    BazaarPartyGameSessionController* session = nullptr;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    PartyGameCore* core = nullptr;
    Fizzmoor::Common::RecordingThumbnailCapturer* capturer = nullptr;
    DeroRuriGameRule* rule = nullptr;
};

// Checks the slap formula alone first, then the same values through the rule and the score
// controllers.
TEST_F(DeroRuriGameRuleTest, SlapValuesAreTenAndFiveWhileStunnedHeadHitsMinusTwenty) {
    struct Row {
        float points;
        float multiplier;
        bool stunned;
        int expected;
    };
    // Halves go to the even neighbour: 5 x 0.5 = 2.5 gives 2, 7 x 0.5 = 3.5 gives 4, and 3 x 0.5 =
    // 1.5 gives 2. Plain rounding up would give 3 for the first of these, truncation 3 for the
    // second.
    const std::vector<Row> rows{{10, 0.5f, false, 10}, {10, 0.5f, true, 5}, {5, 0.5f, true, 2}, {7, 0.5f, true, 4},
                                {3, 0.5f, true, 2}};
    for (const Row& row : rows) {
        DeroRuriGameConfig c;
        c.pointsForFishSlap = row.points;
        c.stunnedMultiplier = row.multiplier;
        EXPECT_EQ(DeroRuriGameRule::SlapPoints(c, row.stunned), row.expected) << row.points << " " << row.stunned;
    }

    Build();
    // The rule and the session's controllers must share the same score objects, or the sums below
    // would not reach the controllers.
    EXPECT_EQ(left->mCurrentScore, rule->playerScores[0]);
    EXPECT_EQ(right->mCurrentScore, rule->playerScores[1]);
    rule->HandleFishSlapped(0, {-3.0f, 5.0f});
    EXPECT_EQ(left->score(), 10);
    // Player 0 goes from 10 to -10: a hit takes 20, and the score may drop below zero. Calling the
    // rule directly does not stun the head, as the head does that itself on contact.
    rule->HandleHeadHitByFish(0, {-4.0f, 8.0f});
    EXPECT_EQ(left->score(), -10);
    // Starts the stun by hand, without a contact. The next slap is then worth 5 and moves the
    // score from -10 to -5.
    rule->playerHeadNests[0]->stunnedStartTime = engine::Time::time();
    rule->HandleFishSlapped(0, {-3.0f, 5.0f});
    EXPECT_EQ(left->score(), -5) << "half while the slapper's own head is stunned";
    rule->HandleFishSlapped(1, {3.0f, 5.0f});
    EXPECT_EQ(right->score(), 10) << "the other player is not stunned";
    EXPECT_EQ(rule->playerScores[0]->lastDelta(), 5);
}

// Two hits come before any frame runs, so the second must be refused even while the first capture
// may still be pending.
TEST_F(DeroRuriGameRuleTest, TheFirstHeadHitTakesTheOneThumbnail) {
    Build();
    rule->HandleHeadHitByFish(1, {4.0f, 8.0f});
    rule->HandleHeadHitByFish(0, {-4.0f, 8.0f});
    // Frames are needed here for the capture to be carried out.
    engine.RunFrames(2, kDeroRuriGameRuleFrame);
    ASSERT_EQ(capturer->captures.size(), 1u);
    EXPECT_EQ(capturer->captures[0].size, Fizzmoor::Common::SceneCapturer::Size::P720);
    // Both players lose 20, so the second hit still scores although it takes no picture.
    EXPECT_EQ(right->score(), -20);
    EXPECT_EQ(left->score(), -20);
}

// Poses are fed through the core's didCapturePose event, the path by which the rule gets them.
TEST_F(DeroRuriGameRuleTest, HandsWakeOnlyOnceAPoseShowsBothWristsAndElbowsAndStayOn) {
    Build();
    Play();
    // Reads the hands object's own active flag, which the rule switches.
    auto active = [&](int player) { return rule->playerHandColliders[static_cast<size_t>(player)]->gameObject().activeSelf(); };
    EXPECT_FALSE(active(0));
    EXPECT_FALSE(active(1));
    // The first row has no poses. The others leave out one node per player: right wrist and right
    // elbow, then left wrist and left elbow. So each of the four nodes is shown to be required.
    const std::vector<std::array<std::vector<bool>, 2>> notYet{
        {std::vector<bool>{}, std::vector<bool>{}},
        {std::vector<bool>{false, true, true, true}, std::vector<bool>{true, false, true, true}},
        {std::vector<bool>{true, true, false, true}, std::vector<bool>{true, true, true, false}},
    };
    for (const auto& arms : notYet) {
        core->didCapturePose.Invoke(Detection(arms));
        EXPECT_FALSE(active(0));
        EXPECT_FALSE(active(1));
    }
    core->didCapturePose.Invoke(Detection({std::vector<bool>{true, true, true, true}, std::vector<bool>{}}));
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(1)) << "each player on their own";
    // Losing both poses afterwards must not switch the hands off again.
    core->didCapturePose.Invoke(Detection({std::vector<bool>{}, std::vector<bool>{}}));
    EXPECT_TRUE(active(0)) << "hands stay on once seen";
    EXPECT_TRUE(rule->playerHandsDetected[0]);
}

// Follows a whole round: waiting, playing, ending and the time after it.
TEST_F(DeroRuriGameRuleTest, PlayStartsBothLaunchersAndEndingRemovesEveryFishAndTheRule) {
    Build();
    // One second passes before play starts, and no launcher may have fired in it.
    engine.RunFrames(64, kDeroRuriGameRuleFrame);
    EXPECT_TRUE(engine.scenes().FindAll<FishBehaviour>(false).empty());
    Play();
    // With the frame in Play this makes 5 frames, about 0.08 s. That is below the shortest
    // interval of 0.25 s, so a launcher cannot have fired twice and the count of 2 means one fish
    // each.
    engine.RunFrames(4, kDeroRuriGameRuleFrame);
    EXPECT_EQ(engine.scenes().FindAll<FishBehaviour>(false).size(), 2u) << "one fish on each side";
    // The rule object is destroyed at the end, which leaves the raw pointer dangling; the Ref
    // turns empty instead and can be tested.
    engine::Ref<DeroRuriGameRule> ruleRef(rule);
    core->state = GameState::Ending;
    engine.RunFrames(1, kDeroRuriGameRuleFrame);
    EXPECT_TRUE(engine.scenes().FindAll<FishBehaviour>(false).empty());
    EXPECT_FALSE(ruleRef);
    // 384 frames are 6 s, many times the shortest spawn interval, so a launcher left running with
    // that interval would show here.
    engine.RunFrames(64 * 6, kDeroRuriGameRuleFrame);
    EXPECT_TRUE(engine.scenes().FindAll<FishBehaviour>(false).empty()) << "no fish after the end";
}

}  // namespace
}  // namespace Fizzmoor::DeroRuri
