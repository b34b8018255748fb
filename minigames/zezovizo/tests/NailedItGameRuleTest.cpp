/*
 * Checks how the rule turns hit reports into nail depth, points and the end of the game, with no
 * physical hammers. The fixture builds the scene by hand, runs one frame and then records the
 * core's states. Apart from the test for switching on, each test calls StartPlaying first and then
 * feeds swing heights through Hit, which enters at a nail's hitObserver and passes through
 * NailsContainer to the rule. With the default config used here a nail starts at 0 and is home at
 * +5, while the same nail of the other row moves the opposite way.
 */
#include "minigames/zezovizo/NailedItGameRule.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/records/PoseNode.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/testing/RecordingThumbnailCapturer.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::NailedIt {
namespace {

using Fizzmoor::Common::BazaarPartyGameSessionController;
using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// A negative power of two, so adding up frames brings no rounding error in the timing tests.
constexpr double kNailedItGameRuleFrame = 1.0 / 64.0;

// The core (no time limit), the session with both score controllers, two rows of three nails,
// two hammer sets without hands (the test sets their merged flag) and the rule. Hits are handed to
// the rows' nails, as the nails would report them.
class NailedItGameRuleTest : public ::testing::Test {
protected:
    NailedItGameRuleTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<BazaarPartyGameSessionController>();
            for (int i = 0; i < 2; ++i) {
                scores[i] = &scene.CreateGameObject("Score", &sessionObject).AddComponent<BazaarPartyScoreController>();
            }
            session->leftScoreController = scores[0];
            session->rightScoreController = scores[1];
            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::NailedIt;
            // With no time limit, the end by time comes only when a test asks for it.
            activity->enableTimeLimit = false;
            core->activity = activity;
            capturer = &scene.CreateGameObject("Thumbnails").AddComponent<Fizzmoor::Common::RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;
            core->sessionController = session;

            plank = &scene.CreateGameObject("Plank");
            plank->SetActive(false);
            rule = &scene.CreateGameObject("Rule").AddComponent<NailedItGameRule>();
            rule->config = config;
            rule->gameCore = core;
            rule->sessionController = session;
            rule->woodPlank = plank;
            for (int player = 0; player < 2; ++player) {
                engine::GameObject& row = scene.CreateGameObject("Row");
                auto& container = row.AddComponent<NailsContainer>();
                container.config = config;
                container.playerIndex = player;
                for (int i = 0; i < 3; ++i) {
                    engine::GameObject& object = scene.CreateGameObject("Nail", &row);
                    object.transform().SetPosition({(player == 0 ? -1.0f : 1.0f) * (2.0f + 2.0f * i), 8.0f, 0.0f});
                    object.AddComponent<engine::BoxCollider2D>().SetIsTrigger(true);
                    auto& nail = object.AddComponent<NailBehaviour>();
                    nail.config = config;
                    container.nails.emplace_back(&nail);
                }
                rule->playerNails.emplace_back(&container);
                // These get no config, hammers or audio source. PlayerHammers then makes its own
                // default config, and isMerged is the only part of it the tests set.
                rule->playerHammers.emplace_back(&scene.CreateGameObject("Hammers").AddComponent<PlayerHammers>());
            }
        });
        // The frame lets the rows run OnStarted, which connects each nail's hitObserver; without
        // that link Hit would not reach the row.
        engine.RunFrames(1, kNailedItGameRuleFrame);
        core->state.Subscribe([this](const GameState& state) { states.push_back(state); })
            .AddTo(rule->destroyCancellationToken());
    }
    ~NailedItGameRuleTest() override { engine::Physics2D::ResetSettings(); }

    // Play, and one player's arms seen: both sides are switched on.
    void StartPlaying() {
        core->state = GameState::Playing;
        engine.RunFrames(1, kNailedItGameRuleFrame);
        // The pose is handed over directly, as the fixture sets up no detector. One full pair of
        // arms in slot 1 is enough for both sides.
        rule->HandlePoseDetected(*Detection(1, true));
    }

    // Makes a detection with one pose in the given slot and nothing in the other. Elbows and
    // wrists of both arms are marked as seen; with armsSeen false the right wrist is taken back, a
    // single gap that is enough to keep the nails switched off.
    static std::shared_ptr<Lumo::PoseDetection> Detection(int slot, bool armsSeen) {
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {256, 144};
        auto pose = std::make_shared<Lumo::Pose>();
        for (int node : {Lumo::Pose::kLeftElbowNodeIndex, Lumo::Pose::kLeftWristNodeIndex,
                         Lumo::Pose::kRightElbowNodeIndex, Lumo::Pose::kRightWristNodeIndex}) {
            pose->nodes[static_cast<size_t>(node)]->isDetected = true;
        }
        if (!armsSeen) pose->nodes[Lumo::Pose::kRightWristNodeIndex]->isDetected = false;
        std::vector<std::shared_ptr<Lumo::PlayerPose>> slots(2);
        slots[static_cast<size_t>(slot)] = std::make_shared<Lumo::PlayerPose>(pose, 0.0, slot);
        detection->playerPoseByPlayerIndex = slots;
        return detection;
    }

    NailsContainer& Row(int player) { return *rule->playerNails[static_cast<size_t>(player)]; }
    NailBehaviour& Nail(int player, int index) { return *Row(player).nails[static_cast<size_t>(index)]; }
    // A nail of that row reports a counted hit with that swing height.
    void Hit(int player, int index, float distance) { Nail(player, index).hitObserver.Invoke(distance); }
    int Score(int player) { return scores[player]->score(); }

    std::shared_ptr<NailedItGameConfig> config = std::make_shared<NailedItGameConfig>();
    engine::testing::TestEngine engine;
    PartyGameCore* core = nullptr;
    BazaarPartyGameSessionController* session = nullptr;
    BazaarPartyScoreController* scores[2]{};
    Fizzmoor::Common::RecordingThumbnailCapturer* capturer = nullptr;
    engine::GameObject* plank = nullptr;
    NailedItGameRule* rule = nullptr;
    // Filled in order of change, so back() is the latest state. It needs at least one change
    // first, which StartPlaying provides.
    std::vector<GameState> states;
};

// A missing wrist leaves the nails off, and the next full detection, from the other slot, turns
// both sides on. The order matters: activatedColliders has to be seen false before it is seen
// true.
TEST_F(NailedItGameRuleTest, ArmsOfOnePlayerSwitchOnBothSides) {
    core->state = GameState::Playing;
    engine.RunFrames(1, kNailedItGameRuleFrame);
    rule->HandlePoseDetected(*Detection(0, false));
    EXPECT_FALSE(rule->activatedColliders) << "a wrist missing";
    EXPECT_EQ(Nail(0, 0).state, NailBehaviour::State::Preparing);
    rule->HandlePoseDetected(*Detection(1, true));
    EXPECT_TRUE(rule->activatedColliders);
    EXPECT_TRUE(plank->activeSelf());
    for (int player = 0; player < 2; ++player) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Nail(player, i).state, NailBehaviour::State::Shown) << player << i;
    }
}

// A hit is worth 1, 2, 3 or 6: times 3 with merged hands, times 2 from 0.4 above the nail; it
// drives the hitter's nail in and the opponent's copy out by as much.
TEST_F(NailedItGameRuleTest, AHitIsWorthTheMergeMultiplierTimesTheSwingBonus) {
    StartPlaying();
    // Chosen around the limits: 0.39 and 0.4 lie on either side of the bonus, 2.0 shows that a
    // higher swing adds nothing more, and -1.0 that a hit with a negative height still counts 1.
    const struct {
        int player;
        bool merged;
        float distance;
        int hits;
    } cases[] = {{0, false, 0.39f, 1}, {0, false, 0.4f, 2}, {1, true, 0.39f, 3}, {1, true, 0.4f, 6},
                 {0, true, 2.0f, 6},   {1, false, -1.0f, 1}};
    for (const auto& c : cases) {
        for (int player = 0; player < 2; ++player) {
            // Each case starts from the middle with an open nail; only the bookkeeping is put
            // back, not the height. The two cases worth 6 each finish a nail, one short of the
            // three that end the game, so the last case still counts.
            Nail(player, 1).positionY = 0;
            Nail(player, 1).isComplete = false;
            Nail(player, 1).state = NailBehaviour::State::Shown;
        }
        rule->playerHammers[static_cast<size_t>(c.player)]->isMerged = c.merged;
        Hit(c.player, 1, c.distance);
        const int expected = std::min(c.hits, 5);
        EXPECT_EQ(Nail(c.player, 1).positionY, expected) << c.player << " " << c.merged << " " << c.distance;
        EXPECT_EQ(Nail(1 - c.player, 1).positionY, -expected) << c.player << " " << c.merged << " " << c.distance;
        rule->playerHammers[static_cast<size_t>(c.player)]->isMerged = false;
    }
}

// A nail driven home scores 1 for its side, shown at the nail; only the first asks for the
// thumbnail; the third finished nail ends the game, whichever side finished it.
TEST_F(NailedItGameRuleTest, NailsDrivenHomeScoreAndTheLastOneEndsTheGame) {
    StartPlaying();
    for (int i = 0; i < 3; ++i) Hit(0, 0, 1.0f);  // 2 + 2 + 2: home at +5
    EXPECT_EQ(Nail(0, 0).state, NailBehaviour::State::Hammered);
    // The opponent's copy is finished by the same hits, but being pushed out earns no point, and
    // the pair counts as one in nailsSet.
    EXPECT_EQ(Nail(1, 0).state, NailBehaviour::State::GrownTooHigh);
    EXPECT_EQ(Score(0), 1);
    EXPECT_EQ(rule->nailsSet, 1);
    engine.RunFrames(2, kNailedItGameRuleFrame);
    ASSERT_EQ(capturer->captures.size(), 1u);
    EXPECT_EQ(capturer->captures[0].size, Fizzmoor::Common::SceneCapturer::Size::P720);

    rule->playerHammers[1]->isMerged = true;
    Hit(1, 2, 1.0f);  // 6: home
    EXPECT_EQ(Score(1), 1);
    EXPECT_EQ(states.back(), GameState::Playing);
    // Merged hands count 3 per hit without the swing bonus: 3, then 6, which is held at 5.
    Hit(1, 1, 0.0f);  // 3
    Hit(1, 1, 0.0f);  // home
    EXPECT_EQ(Score(1), 2);
    // One by player one plus two by player two: finished nails are added up across the sides.
    EXPECT_EQ(rule->nailsSet, 3);
    EXPECT_EQ(states.back(), GameState::Ending);
    engine.RunFrames(2, kNailedItGameRuleFrame);
    EXPECT_EQ(capturer->captures.size(), 1u) << "one thumbnail a game";
}

// Near the end with a tie, each open nail goes to the side it leans to; a nail in the middle stays
// open. From then on hits no longer move nails.
TEST_F(NailedItGameRuleTest, TheTieBreakHandsEachOpenNailToTheSideItLeansTo) {
    StartPlaying();
    Hit(0, 0, 0.0f);                      // nail 0 at +1 for player one
    // Seen from player two this nail stands at +3, so a nail leaning away from one side leans to
    // the other.
    for (int i = 0; i < 3; ++i) Hit(1, 1, 0.0f);  // nail 1 at -3 for player one
    ASSERT_EQ(Nail(0, 0).positionY, 1);
    ASSERT_EQ(Nail(0, 1).positionY, -3);
    // The score is still 0 to 0 here, which is what brings on the tie-break.
    rule->EndGameByTimeLimit();
    EXPECT_EQ(Nail(0, 0).state, NailBehaviour::State::Hammered);
    EXPECT_EQ(Nail(1, 0).state, NailBehaviour::State::GrownTooHigh);
    EXPECT_EQ(Nail(1, 1).state, NailBehaviour::State::Hammered);
    EXPECT_EQ(Nail(0, 1).state, NailBehaviour::State::GrownTooHigh);
    EXPECT_EQ(Nail(0, 2).state, NailBehaviour::State::Shown);
    EXPECT_EQ(Nail(0, 2).positionY, 0);
    EXPECT_EQ(Score(0), 1);
    EXPECT_EQ(Score(1), 1);
    EXPECT_EQ(states.back(), GameState::Playing) << "the core's own timer ends a tie-break";
    Hit(0, 2, 1.0f);
    EXPECT_EQ(Nail(0, 2).positionY, 0) << "hits no longer count";
}

TEST_F(NailedItGameRuleTest, AtTheTimeLimitAGameWithALeaderEndsAtOnce) {
    StartPlaying();
    for (int i = 0; i < 3; ++i) Hit(0, 0, 1.0f);
    // Left at +1 on purpose: a tie-break would drive it home, so it reveals whether one ran.
    Hit(1, 1, 0.0f);
    rule->EndGameByTimeLimit();
    EXPECT_EQ(states.back(), GameState::Ending);
    EXPECT_EQ(Nail(1, 1).positionY, 1) << "no tie-break with a leader";
    EXPECT_EQ(Score(0), 1);
    EXPECT_EQ(Score(1), 0);
}

// The tie-break runs 4.75 s after the core's countdown begins.
TEST_F(NailedItGameRuleTest, TheTimeLimitStepRunsWhenTheCountdownIsAlmostOver) {
    StartPlaying();
    // One nail at +2 with no score makes a tie, and the tie-break is then visible as that nail
    // going home.
    Hit(0, 0, 1.0f);
    core->state = GameState::CountingDown;
    // 4.7 s is cut to 300 frames, 4.6875 s, just short of the step. The next 6 frames bring the
    // total to 4.78125 s, past 4.75.
    engine.RunFrames(static_cast<int>(4.7 / kNailedItGameRuleFrame), kNailedItGameRuleFrame);
    EXPECT_EQ(Nail(0, 0).state, NailBehaviour::State::Shown);
    engine.RunFrames(static_cast<int>(0.1 / kNailedItGameRuleFrame), kNailedItGameRuleFrame);
    EXPECT_EQ(Nail(0, 0).state, NailBehaviour::State::Hammered);
    EXPECT_EQ(Score(0), 1);
}

TEST_F(NailedItGameRuleTest, EndingCancelsThePendingTimeLimitStep) {
    StartPlaying();
    Hit(0, 0, 1.0f);
    core->state = GameState::CountingDown;
    engine.RunFrames(2, kNailedItGameRuleFrame);
    core->state = GameState::Ending;
    // 320 frames make 5 s, past the 4.75 s of the step. Had it still run, the tie would have sent
    // the nail from +2 to +5 and scored a point.
    engine.RunFrames(static_cast<int>(5.0 / kNailedItGameRuleFrame), kNailedItGameRuleFrame);
    EXPECT_EQ(Nail(0, 0).positionY, 2);
    EXPECT_EQ(Score(0), 0);
}

}  // namespace
}  // namespace Fizzmoor::NailedIt
