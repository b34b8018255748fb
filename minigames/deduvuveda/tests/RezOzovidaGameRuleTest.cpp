/*
 * Plays the ice game's rule without a camera or real collisions and checks placement, scoring,
 * pick activation and the ways a game ends. Build wires a scene in which the rule shares its core
 * and session controller with the tests. StartPlaying waits out the placement and writes the
 * Playing state; after that, Hit feeds contacts to blocks and Detection makes poses for the core's
 * feed. Results are read from the score controllers, the recorded states and the thumbnail
 * requests. Build has to run before the other helpers, because they use the pointers and lists it
 * fills.
 */
#include "minigames/deduvuveda/RezOzovidaGameRule.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/records/PoseNode.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/core/PartyGameCore.h"
#include "media/testing/RecordingThumbnailCapturer.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/deduvuveda/IceBlock.h"
#include "minigames/deduvuveda/IceSprites.h"
#include "minigames/deduvuveda/PlayerIcePick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::BazaarPartyGameSessionController;
using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// Exact in binary, so waits end on predictable frames.
constexpr double kFrame = 1.0 / 64.0;

// A scene with the core, the session controller and the rule, no camera: poses are handed to the
// core's pose feed and contacts to the blocks directly.
class RezOzovidaGameRuleTest : public ::testing::Test {
protected:
    // May run more than once in a test, as the player count test does, so the pick lists and
    // recorded states are emptied first; otherwise they would keep entries from the scene before.
    // Without a right score controller, `right` isn't set and the session has nowhere to put
    // player two's points.
    void Build(bool withRightScore = true) {
        // The physics settings are static and outlive a scene, so they are reset here and again in
        // the destructor to keep one test from changing the next.
        engine::Physics2D::ResetSettings();
        for (auto& list : picks) list.clear();
        states.clear();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& frameObject = scene.CreateGameObject("VideoFrame");
            auto& frame = engine::ui::RectTransform::Of(frameObject);
            // With its centre at y 5.4 the frame reaches from y 0 to 10.8 and from x -9.6 to 9.6;
            // the position checks below rely on these edges.
            frame.SetSizeDelta({19.2f, 10.8f});
            frameObject.transform().SetPosition({0, 5.4f, 0});

            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<BazaarPartyGameSessionController>();
            left = &scene.CreateGameObject("Left", &sessionObject).AddComponent<BazaarPartyScoreController>();
            session->leftScoreController = left;
            if (withRightScore) {
                right = &scene.CreateGameObject("Right", &sessionObject).AddComponent<BazaarPartyScoreController>();
                session->rightScoreController = right;
            }

            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::RezOzovida;
            // No clock ends these games: a test has to reach the winning score or call
            // HandleTimesUp itself.
            activity->enableTimeLimit = false;
            core->activity = activity;
            capturer = &scene.CreateGameObject("ThumbnailCapturer").AddComponent<Fizzmoor::Common::RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;
            core->sessionController = session;
            core->videoFrameTransform = &frame;

            auto config = std::make_shared<RezOzovidaGameConfig>();
            config->iceSprites = IceSprites::Make(5, 1.4f);
            rule = &scene.CreateGameObject("Rule").AddComponent<RezOzovidaGameRule>();
            rule->config = config;
            rule->gameCore = core;
            rule->sessionController = session;
            // A fixed seed gives the same block positions on each run.
            rule->placementSeed = 11;
            rule->targetTemplate = engine::Prefab{"Ice", [](engine::GameObject& root) {
                // Kinematic, so the blocks stay where they were placed.
                root.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                root.AddComponent<engine::CircleCollider2D>().SetRadius(0.7f);
                auto& block = root.AddComponent<IceBlock>();
                block.iceImage = &root.AddComponent<engine::SpriteRenderer>();
            }};
            rule->playerIcePicks.resize(2);
            // Each player gets two picks that share one wrist object as their input. The label on
            // a pick carries its player's key, the same kind of key that a block holds for its
            // owner.
            for (int player = 0; player < 2; ++player) {
                engine::GameObject& wrist = scene.CreateGameObject("Wrist");
                for (int hand = 0; hand < 2; ++hand) {
                    engine::GameObject& object = scene.CreateGameObject("Pick");
                    object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                    object.AddComponent<engine::CircleCollider2D>().SetRadius(0.4f);
                    object.AddComponent<CustomLabel>().AddLabel(player == 0 ? CustomLabel::Key::Player1
                                                                            : CustomLabel::Key::Player2);
                    auto& pick = object.AddComponent<PlayerIcePick>();
                    pick.inputNode = &wrist;
                    rule->playerIcePicks[static_cast<size_t>(player)].icePicks.push_back(&pick);
                    picks[static_cast<size_t>(player)].push_back(&object);
                }
            }
        });
        // The list keeps each state as it is reported, so a test can count how often Ending was
        // written and not just see where the game stands. The subscription is bound to the rule's
        // lifetime.
        core->state.Subscribe([this](const GameState& state) { states.push_back(state); })
            .AddTo(rule->destroyCancellationToken());
    }

    ~RezOzovidaGameRuleTest() override { engine::Physics2D::ResetSettings(); }

    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

    // Places every block and starts play.
    void StartPlaying() {
        // Twelve blocks at 200 ms put the last one at about 2.2 s, and a short wait follows it.
        // 2.5 s covers both, so the blocks already accept hits when play starts.
        RunSeconds(2.5);
        core->state = GameState::Playing;
        engine.RunFrames(1, kFrame);
    }

    IceBlock& Block(int player, int index) {
        return *rule->playerIceBlocks[static_cast<size_t>(player)][static_cast<size_t>(index)];
    }

    // Calls the block's contact handler directly with one contact point from the player's first
    // pick. The score and state have changed by the time this returns, with no frame run. The
    // pick's collider needn't be switched on, so scoring tests can do without poses. With these
    // blocks an impulse of 10 takes two hit points, while 1 and 0.5 take one each.
    void Hit(IceBlock& block, int player, float impulse) {
        engine::GameObject& from = *picks[static_cast<size_t>(player)][0];
        engine::Collision2D collision;
        collision.collider = from.GetComponent<engine::Collider2D>();
        collision.gameObject = &from;
        engine::ContactPoint2D point;
        point.normalImpulse = impulse;
        collision.contacts.push_back(point);
        block.OnContactBegan2D(collision);
    }

    // A detection with a pose per slot; `seen` says per slot whether its arms are detected, a
    // missing entry leaves the slot empty.
    static std::shared_ptr<Lumo::PoseDetection> Detection(const std::vector<std::optional<bool>>& seen) {
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {256, 144};
        std::vector<std::shared_ptr<Lumo::PlayerPose>> slots;
        for (size_t i = 0; i < seen.size(); ++i) {
            // An empty slot is a null entry, which the rule has to tell apart from a pose whose
            // arms aren't detected.
            if (!seen[i]) {
                slots.push_back(nullptr);
                continue;
            }
            auto pose = std::make_shared<Lumo::Pose>();
            for (int node : {Lumo::Pose::kLeftElbowNodeIndex, Lumo::Pose::kLeftWristNodeIndex,
                             Lumo::Pose::kRightElbowNodeIndex, Lumo::Pose::kRightWristNodeIndex}) {
                pose->nodes[static_cast<size_t>(node)]->isDetected = true;
                // In a frame 256 wide the middle is at 128, so the first slot stands in the left
                // half and the second in the right.
                pose->nodes[static_cast<size_t>(node)]->x = i == 0 ? 60 : 190;
                pose->nodes[static_cast<size_t>(node)]->y = 80;
            }
            // Only one of the four arm points is dropped, which shows that three detected points
            // aren't enough to switch the picks on.
            if (!*seen[i]) pose->nodes[Lumo::Pose::kLeftElbowNodeIndex]->isDetected = false;
            slots.push_back(std::make_shared<Lumo::PlayerPose>(pose, 0.0, static_cast<int32_t>(i)));
        }
        detection->playerPoseByPlayerIndex = slots;
        return detection;
    }

    // True only when both of the player's colliders are enabled, so a false result can also mean
    // that one is on. An empty list would count as on, but Build gives each player two picks.
    bool PicksOn(int player) const {
        return std::all_of(picks[static_cast<size_t>(player)].begin(), picks[static_cast<size_t>(player)].end(),
                           [](engine::GameObject* pick) { return pick->GetComponent<engine::Collider2D>()->enabled(); });
    }

    engine::testing::TestEngine engine;
    PartyGameCore* core = nullptr;
    Fizzmoor::Common::RecordingThumbnailCapturer* capturer = nullptr;
    BazaarPartyGameSessionController* session = nullptr;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    RezOzovidaGameRule* rule = nullptr;
    std::array<std::vector<engine::GameObject*>, 2> picks;
    std::vector<GameState> states;
};

TEST_F(RezOzovidaGameRuleTest, BlocksArriveEvery200MsOnAlternateHalvesAndIgnoreHitsUntilAllArePlaced) {
    Build();
    engine.RunFrames(1, kFrame);
    auto count = [&] { return rule->playerIceBlocks[0].size() + rule->playerIceBlocks[1].size(); };
    EXPECT_EQ(count(), 1u) << "the first block comes when the rule starts";
    // About 1.1 s has passed, so blocks have come at 0, 0.2, 0.4, 0.6, 0.8 and 1.0 s.
    RunSeconds(1.1);
    EXPECT_EQ(count(), 6u);
    IceBlock& early = Block(0, 0);
    Hit(early, 0, 10.0f);
    EXPECT_EQ(early.hitPoints(), 5) << "a block being placed ignores contacts";
    EXPECT_EQ(early.state(), IceBlock::State::Disabled);
    // Now at about 2.36 s: the twelfth block came near 2.2 s, but the wait after it isn't over.
    // The next quarter second takes the test past that wait.
    RunSeconds(1.25);
    ASSERT_EQ(rule->playerIceBlocks[0].size(), 6u);
    ASSERT_EQ(rule->playerIceBlocks[1].size(), 6u);
    EXPECT_EQ(Block(0, 5).state(), IceBlock::State::Disabled) << "still waiting after the last block";
    RunSeconds(0.25);
    const float width = 19.2f;
    for (int player = 0; player < 2; ++player) {
        for (int i = 0; i < 6; ++i) {
            IceBlock& block = Block(player, i);
            EXPECT_EQ(block.state(), IceBlock::State::Normal);
            EXPECT_EQ(block.playerIndex, player);
            EXPECT_EQ(block.playerKey, player == 0 ? CustomLabel::Key::Player1 : CustomLabel::Key::Player2);
            EXPECT_EQ(block.hitPoints(), 5);
            const glm::vec3 at = block.transform().position();
            // Player two's x is negated so that one pair of bounds serves both halves. With a
            // width of 19.2 these are -7.2 and -2.4, each a quarter of a half away from the half's
            // edges.
            const float x = player == 0 ? at.x : -at.x;
            EXPECT_GE(x, -0.375f * width - 1e-4f);
            EXPECT_LE(x, -0.125f * width + 1e-4f);
        }
    }
    // Above the top edge at 10.8 comes an eighth of the width, 2.4, giving 13.2. The blocks are
    // kinematic, so they are still at the height where they were dropped.
    EXPECT_NEAR(Block(1, 0).transform().position().y, 10.8f + 0.125f * width, 1e-4f) << "dropped from above the frame";
}

// The tables hold two players: a configured count outside 1..2 is held to that range instead of
// dividing by zero or indexing past them.
TEST_F(RezOzovidaGameRuleTest, APlayerCountOutsideOneToTwoIsHeldToThatRange) {
    for (int configured : {0, 1, 3}) {
        SCOPED_TRACE(configured);
        Build();
        // Set after Build but before the first frame, so the rule has the changed count when it
        // starts placing blocks.
        rule->config->numberOfPlayers = configured;
        StartPlaying();
        const size_t first = rule->playerIceBlocks[0].size(), second = rule->playerIceBlocks[1].size();
        EXPECT_EQ(first + second, 12u) << "twice the block count whatever the player count";
        // Counts of 0 and 1 both give one player all twelve blocks; 3 is held to 2 and splits them
        // six and six.
        EXPECT_EQ(second, configured >= 2 ? 6u : 0u);
        Hit(Block(0, 0), 0, 10.0f);
        EXPECT_EQ(left->score(), 2);
    }
}

TEST_F(RezOzovidaGameRuleTest, PicksSwitchOnOncePerPlayerWhenBothArmsAreSeenDuringPlay) {
    Build();
    StartPlaying();
    EXPECT_FALSE(PicksOn(0));
    core->didCapturePose.Invoke(nullptr);
    core->didCapturePose.Invoke(std::make_shared<Lumo::PoseDetection>());  // no slot list at all
    core->didCapturePose.Invoke(Detection({false, false}));                  // an elbow missing
    EXPECT_FALSE(PicksOn(0));
    EXPECT_FALSE(PicksOn(1));
    core->didCapturePose.Invoke(Detection({true}));  // player two not in the frame
    EXPECT_TRUE(PicksOn(0));
    EXPECT_FALSE(PicksOn(1));
    EXPECT_TRUE(rule->activatedColliderForPlayer[0]);
    // Player one's slot is empty this time, and player two is still switched on: each player is
    // judged on their own slot, not on both being seen together.
    core->didCapturePose.Invoke(Detection({std::nullopt, true}));
    EXPECT_TRUE(PicksOn(1));
    auto* pick = picks[0][0]->GetComponent<PlayerIcePick>();
    ASSERT_TRUE(pick->playerIndex.has_value());
    EXPECT_EQ(*pick->playerIndex, 0) << "held to player one's half";
}

TEST_F(RezOzovidaGameRuleTest, PosesBeforePlayDoNotSwitchThePicksOn) {
    Build();
    RunSeconds(2.5);
    // The same arms would switch both players' picks on during play, so only the state holds them
    // back here.
    core->didCapturePose.Invoke(Detection({true, true}));
    EXPECT_FALSE(PicksOn(0));
    EXPECT_FALSE(PicksOn(1));
}

// The first two hits take 2 and 1 hit points, giving 3. The rival's equally hard hit on block 1
// adds nothing to either score. The rule's own score and the controller's must agree.
TEST_F(RezOzovidaGameRuleTest, EveryHitPointTakenIsAPointAndOnlyTheOwnerScores) {
    Build();
    StartPlaying();
    Hit(Block(0, 0), 0, 10.0f);
    Hit(Block(0, 0), 0, 1.0f);
    Hit(Block(0, 1), 1, 10.0f);  // player two's pick on player one's block
    EXPECT_EQ(left->score(), 3);
    EXPECT_EQ(right->score(), 0);
    EXPECT_EQ(rule->playerScores[0]->value(), 3);
    Hit(Block(1, 0), 1, 0.5f);
    EXPECT_EQ(right->score(), 1);
}

// Five hit points go as 2, 2 and 1: the last hard hit could take two but only one is left, so the
// block is worth exactly 5 points however hard it is struck.
TEST_F(RezOzovidaGameRuleTest, ABlockWithOneHitPointLeftHitHardGivesOnePointAndIsDestroyed) {
    Build();
    StartPlaying();
    IceBlock& block = Block(0, 2);
    // A Ref turns empty when its object is destroyed, so it can be tested afterwards. The plain
    // `block` reference can't, and is used only before the frame runs.
    engine::Ref<engine::GameObject> object = &block.gameObject();
    Hit(block, 0, 10.0f);
    Hit(block, 0, 10.0f);
    EXPECT_EQ(block.hitPoints(), 1);
    EXPECT_EQ(left->score(), 4);
    Hit(block, 0, 10.0f);
    EXPECT_EQ(left->score(), 5);
    EXPECT_FALSE(block.isActive);
    Hit(block, 0, 10.0f);
    EXPECT_EQ(left->score(), 5) << "a block being removed takes no more hits";
    engine.RunFrames(1, kFrame);
    EXPECT_FALSE(object) << "destroyed at the end of the frame";
}

TEST_F(RezOzovidaGameRuleTest, HalfTheWinningScoreRequestsOneThumbnailOnly) {
    Build();
    using Capture = Fizzmoor::Common::RecordingThumbnailCapturer::Capture;
    using Kind = Fizzmoor::Common::RecordingThumbnailCapturer::CaptureKind;
    using Size = Fizzmoor::Common::SceneCapturer::Size;
    // A reference to the capturer's own list, so requests made later in the test show up in it.
    const std::vector<Capture>& requests = capturer->captures;
    StartPlaying();
    // Two whole blocks give 10 points and the third block's first two hits add 2 and 1, making 13,
    // just short of half the winning 30. The next hit takes the last 2 and lands on 15.
    for (int i = 0; i < 2; ++i) {
        Hit(Block(1, i), 1, 10.0f);
        Hit(Block(1, i), 1, 10.0f);
        Hit(Block(1, i), 1, 10.0f);
    }
    Hit(Block(1, 2), 1, 10.0f);
    Hit(Block(1, 2), 1, 1.0f);
    EXPECT_EQ(right->score(), 13);
    EXPECT_TRUE(requests.empty());
    Hit(Block(1, 2), 1, 10.0f);
    EXPECT_EQ(right->score(), 15);
    EXPECT_EQ(requests, (std::vector<Capture>{{1, Kind::Raw, Size::P720}})) << "player two reached 15 first";
    EXPECT_TRUE(rule->hasTakenSalientThumbnail);
    for (int i = 0; i < 3; ++i) {
        for (int hit = 0; hit < 3; ++hit) Hit(Block(0, i), 0, 10.0f);
    }
    EXPECT_EQ(left->score(), 15);
    EXPECT_EQ(requests.size(), 1u) << "a later player reaching 15 asks for nothing";
}

// Six blocks of 5 points make exactly 30, so a player has to break every one of theirs. The check
// before each hit proves that the game is still going until the very last one.
TEST_F(RezOzovidaGameRuleTest, ReachingTheWinningScoreEndsTheGameAtOnceAndDisablesTheBlocks) {
    Build();
    StartPlaying();
    for (int i = 0; i < 6; ++i) {
        for (int hit = 0; hit < 3; ++hit) {
            ASSERT_NE(core->state.Value(), GameState::Ending) << "ended early at block " << i << " hit " << hit;
            Hit(Block(0, i), 0, 10.0f);
        }
    }
    EXPECT_EQ(left->score(), 30);
    EXPECT_EQ(core->state.Value(), GameState::Ending) << "inside the hit that scored 30";
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::Ending), 1);
    // This block was never struck, so it is the end of the game that disabled it. A hit on it must
    // no longer score.
    IceBlock& rival = Block(1, 0);
    EXPECT_EQ(rival.state(), IceBlock::State::Disabled);
    Hit(rival, 1, 10.0f);
    EXPECT_EQ(right->score(), 0);
    // The rule's part is over at Ending; Ended has to follow without help within 600 frames, about
    // 9.4 s.
    EXPECT_TRUE(engine.RunUntil([&] { return core->state.Value() == GameState::Ended; }, 600, kFrame));
}

TEST_F(RezOzovidaGameRuleTest, TimeUpMovesToEndingHalfASecondLaterUnlessAlreadyEnding) {
    Build();
    StartPlaying();
    rule->HandleTimesUp();
    // Half a second is 32 frames. This wait runs 26 of them and the next one 10, so the change to
    // Ending falls inside the second wait.
    RunSeconds(0.4);
    EXPECT_EQ(core->state.Value(), GameState::Playing);
    RunSeconds(0.16);
    EXPECT_EQ(core->state.Value(), GameState::Ending);
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::Ending), 1);

    // The delayed step has to look at the state when it fires: during Ending it mustn't write
    // Ending a second time, and after Ended it mustn't pull the game back.
    rule->HandleTimesUp();
    RunSeconds(1.0);
    EXPECT_EQ(std::count(states.begin(), states.end(), GameState::Ending), 1) << "Ending is not written again";
    EXPECT_TRUE(engine.RunUntil([&] { return core->state.Value() == GameState::Ended; }, 600, kFrame));
    rule->HandleTimesUp();
    RunSeconds(1.0);
    EXPECT_EQ(core->state.Value(), GameState::Ended);
}

// Player two has no score controller here, so scoring this hit throws. The error has to stay
// within that hit: it is logged, and player one's next hit still earns 2.
TEST_F(RezOzovidaGameRuleTest, AFailingHitIsLoggedAndTheGameGoesOn) {
    Build(/*withRightScore=*/false);
    StartPlaying();
    Hit(Block(1, 0), 1, 10.0f);
    EXPECT_TRUE(engine.log().Contains("Target hit exception: "));
    Hit(Block(0, 0), 0, 10.0f);
    EXPECT_EQ(left->score(), 2);
}

TEST_F(RezOzovidaGameRuleTest, APlayerLeavingMidGameStillEndsByTime) {
    Build();
    StartPlaying();
    core->didCapturePose.Invoke(Detection({true, true}));
    Hit(Block(0, 0), 0, 10.0f);
    // About half a second of poses without player two. Losing a player neither stops the game nor
    // changes the points already earned.
    for (int i = 0; i < 30; ++i) {
        core->didCapturePose.Invoke(Detection({true}));  // player two has gone
        engine.RunFrames(1, kFrame);
    }
    rule->HandleTimesUp();
    EXPECT_TRUE(engine.RunUntil([&] { return core->state.Value() == GameState::Ended; }, 600, kFrame));
    EXPECT_EQ(left->score(), 2);
    EXPECT_EQ(right->score(), 0);
}

}  // namespace
}  // namespace Fizzmoor::RezOzovida
