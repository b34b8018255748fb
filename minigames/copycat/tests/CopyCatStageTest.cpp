/*
 * Tests the stage from the judging of poses to the awarding of points, in a small hand-built scene
 * instead of the full game. The tests act on it in three ways: they set the core's state and let
 * frames pass, they send pose detections through the core, or they call the stage's own steps
 * directly to reach one part of a round. Simulated time moves only when a test runs frames, so
 * delays can be checked from both sides. Points travel from the stage's playerScoreUpdated event
 * through the rule to the score controllers of the session.
 */
#include "minigames/copycat/CopyCatStage.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/capture/ThumbnailCapturer.h"
#include "minigames/copycat/CopyCatGameRule.h"
#include "minigames/copycat/CopyCatPoseBook.h"
#include "minigames/copycat/CopyCatScene.h"
#include "minigames/copycat/CopyCatStageLifecycleManager.h"
#include "minigames/copycat/PhotoCapturedEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace Fizzmoor::CopyCat {
namespace {

using Fizzmoor::Common::BazaarPartyGameSessionController;
using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::CoachPoseConfig;
using Fizzmoor::Common::CopyCatRoundConfig;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::Level;
using Fizzmoor::Common::PartyGameCore;
using Fizzmoor::Common::SceneCapturer;

// At 60 frames a second the delays under test fall on whole frames: 0.4 s is 24, 1.3 s is 78 and
// 1.4 s is 84.
constexpr double kCopyCatStageFrame = 1.0 / 60.0;
const CopyCatPoseBook::ArmPose kCopyCatStageShrug{"Shrug", 0.45f, 0.5f, 0.45f, 0.5f};

// Looks a pose up by name and throws on an unknown one, so a misspelt name stops the test instead
// of judging some other pose.
const CopyCatPoseBook::ArmPose& Pose(const char* name) {
    for (const auto& pose : CopyCatPoseBook::Poses())
        if (std::string(pose.name) == name) return pose;
    throw std::runtime_error(name);
}

// Returns a fresh pose at each call, so a test may alter its nodes without touching another
// player's. homeX shifts the player sideways: 77 and 180 are two places in a picture 256 wide.
std::shared_ptr<Lumo::Pose> Tracked(const CopyCatPoseBook::ArmPose& pose, float homeX = 77.0f) {
    return std::make_shared<Lumo::Pose>(CopyCatPoseBook::TrackedPose(pose, homeX));
}

// Builds a round that accepts any of the named poses; an empty list gives a round without coach
// poses. The index is stored in each config, which lets the queue test tell rounds apart.
std::shared_ptr<CopyCatRoundConfig> Round(std::vector<const char*> poses, int index = 0) {
    auto round = std::make_shared<CopyCatRoundConfig>();
    for (const char* name : poses) {
        round->poseConfigs.push_back(
            CoachPoseConfig::FromNodePositions(index, CopyCatPoseBook::Skeleton(Pose(name)), CopyCatPoseBook::Weights()));
    }
    if (round->poseConfigs.empty()) round->poseConfigs.clear();
    return round;
}

// Builds the smallest polaroid the stage can fill: a frame to place and tilt, a photo and a score
// text. The effect's pointers have to be set here, since the verdict writes through them.
engine::Prefab PolaroidTemplate() {
    return engine::Prefab{"Polaroid", [](engine::GameObject& root) {
        engine::Scene& scene = *root.scene();
        auto& effect = root.AddComponent<PhotoCapturedEffect>();
        engine::GameObject& frame = scene.CreateGameObject("Frame", &root);
        effect.frame = &engine::ui::RectTransform::Of(frame);
        effect.imageContainer = &scene.CreateGameObject("Photo", &frame).AddComponent<engine::ui::RawImage>();
        effect.textMesh = &scene.CreateGameObject("Score", &frame).AddComponent<engine::ui::Text>();
    }};
}

// The stage on its own round-flow state machine, with a core, scores, the rule and a thumbnail
// capturer whose channel the test watches. Nothing is rendered, so a photo fails.
class CopyCatStageTest : public ::testing::Test {
protected:
    // The references between core, session, stage and rule are set while the scene is being built,
    // before the first frame. The single frame at the end lets the components start, so a test can
    // change the core's state and have the stage react.
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
            cameraObject.SetTag(engine::Camera::kMainCameraTag);
            camera = &cameraObject.AddComponent<engine::Camera>();
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<BazaarPartyGameSessionController>();
            session->leftScoreController = &scene.CreateGameObject("Left", &sessionObject).AddComponent<BazaarPartyScoreController>();
            session->rightScoreController = &scene.CreateGameObject("Right", &sessionObject).AddComponent<BazaarPartyScoreController>();
            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::CopyCat;
            // Without a time limit, and with a long match duration below, the clock does not end a
            // game while a test lets seconds pass.
            activity->enableTimeLimit = false;
            core->activity = activity;
            auto match = std::make_shared<BestOfNMetagameConfig>();
            match->defaultGameDuration = 600;
            core->bestOfNMetagameConfig = match;
            core->sessionController = session;
            core->mCamera = camera;
            engine::GameObject& capturerObject = scene.CreateGameObject("Thumbnails");
            capturerObject.SetActive(false);  // its routines never run; the test reads its channel
            capturer = &capturerObject.AddComponent<Fizzmoor::Common::ThumbnailCapturer>();
            core->thumbnailCapturer = capturer;

            engine::GameObject& stageObject = scene.CreateGameObject("Stage");
            animator = &stageObject.AddComponent<engine::Animator>();
            // Uses the scene's own state machine, so the turn and verdict times in these tests are
            // those of the game.
            animator->SetController(CopyCatScene::StageAnimations());
            auto& lifecycle = stageObject.AddComponent<CopyCatStageLifecycleManager>();
            stage = &stageObject.AddComponent<CopyCatStage>();
            stage->gameCore = core;
            stage->gameLifecycleStateListener = &lifecycle;
            stage->photoCapturedEffect = PolaroidTemplate();
            stage->levels = CopyCatPoseBook::Levels();
            config = std::make_shared<CopyCatGameConfig>();
            stage->config = config;
            rule = &scene.CreateGameObject("Rule").AddComponent<CopyCatGameRule>();
            rule->gameCore = core;
            rule->sessionController = session;
            rule->stage = stage;
        });
        // Has to follow LoadScene, because the capturer is created inside it. The requested sizes
        // are collected in order of arrival.
        capturer->doRawThumbnailCaptureWithSize.Subscribe([this](const SceneCapturer::Size& size) { rawCaptures.push_back(size); });
        test.RunFrames(1, kCopyCatStageFrame);
    }

    // Rounds to the nearest frame, since plain truncation could lose one to floating-point error:
    // 0.35 s has to be 21 frames, not 20.
    void Seconds(double seconds) { test.RunFrames(static_cast<int>(std::lround(seconds / kCopyCatStageFrame)), kCopyCatStageFrame); }
    // Sends a detection as if the tracker had made it; a null pose leaves that player's slot null.
    // The stage has handled it when the call returns, so tests read lastDetectedPoses right after
    // without running a frame.
    void Detect(std::shared_ptr<Lumo::Pose> first, std::shared_ptr<Lumo::Pose> second) {
        auto detection = std::make_shared<Lumo::PoseDetection>();
        detection->frameSize = {256, 144};
        detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
            first ? std::make_shared<Lumo::PlayerPose>(first, 0.0, 0) : nullptr,
            second ? std::make_shared<Lumo::PlayerPose>(second, 0.0, 1) : nullptr};
        core->didCapturePose.Invoke(detection);
    }
    int Score(int side) { return session->GetScoreController(side)->score(); }
    std::vector<PhotoCapturedEffect*> Polaroids() { return test.scenes().FindAll<PhotoCapturedEffect>(false); }

    engine::testing::TestEngine test;
    engine::Camera* camera = nullptr;
    BazaarPartyGameSessionController* session = nullptr;
    PartyGameCore* core = nullptr;
    Fizzmoor::Common::ThumbnailCapturer* capturer = nullptr;
    engine::Animator* animator = nullptr;
    CopyCatStage* stage = nullptr;
    CopyCatGameRule* rule = nullptr;
    std::shared_ptr<CopyCatGameConfig> config;
    std::vector<SceneCapturer::Size> rawCaptures;
};

TEST(CopyCatStageScoreTest, OverallScoresAreNarrowedAndRoundedHalvesToEven) {
    struct Case {
        double overall;
        int round;
    };
    // The halves separate this rule from rounding up: 72.5 goes down to 72 and 73.5 up to 74, both
    // even. Values below 0 and NaN end at 0, so neither can reach a score text.
    const Case cases[] = {{72.5, 72}, {73.5, 74}, {90.4, 90}, {86.5, 86}, {0.5, 0},  {99.6, 100},
                          {100.0, 100}, {-3.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(CopyCatStage::RoundOverallScore(c.overall), c.round) << c.overall;
}

TEST_F(CopyCatStageTest, JudgingTakesEachPlayersBestCoachPoseAndNamesTheWinner) {
    auto missingWrist = Tracked(Pose("T"));
    // Only the detected flag is cleared; the node's coordinates stay as they were.
    missingWrist->nodes[Lumo::Pose::kLeftWristNodeIndex]->isDetected = false;
    const auto t = Round({"T"});
    struct Case {
        const char* name;
        std::shared_ptr<const CopyCatRoundConfig> round;
        std::shared_ptr<Lumo::Pose> first, second;
        int winner;
    };
    // A missing pose and a round without coach poses both score 0, but the outcome differs: the
    // first loses to a shrug that scores above 0, while the second leaves both players at 0 and
    // ties.
    const Case cases[] = {
        {"the copy beats the shrug", t, Tracked(Pose("T")), Tracked(kCopyCatStageShrug), 0},
        {"no pose seen scores 0", t, nullptr, Tracked(kCopyCatStageShrug), 1},
        {"the same pose ties", t, Tracked(Pose("T")), Tracked(Pose("T"), 180.0f), CopyCatStage::kTie},
        {"a dropped wrist is filled in and still beats the shrug", t, missingWrist, Tracked(kCopyCatStageShrug), 0},
        {"a round without coach poses ties at 0", Round({}), Tracked(Pose("T")), Tracked(kCopyCatStageShrug), CopyCatStage::kTie},
        {"the best of two coach poses counts", Round({"ArmsUp", "T"}), Tracked(Pose("ArmsUp")), Tracked(Pose("T")),
         CopyCatStage::kTie},
    };
    for (const Case& c : cases) {
        stage->lastDetectedPoses = {c.first, c.second};
        // Opened by hand, so that the check after judging shows EndPlayerTurns closing it.
        stage->isCapturing = true;
        stage->EndPlayerTurns(*c.round);
        EXPECT_FALSE(stage->isCapturing) << c.name << ": judging closes the window";
        EXPECT_EQ(stage->lastRoundWinnerIndex, c.winner) << c.name;
        if (!c.first) {
            EXPECT_EQ(stage->lastRoundPlayer1Score, 0) << c.name;
        }
        if (c.round->poseConfigs.empty()) {
            EXPECT_EQ(stage->lastRoundPlayer2Score, 0) << c.name;
        }
    }
    // Both copies of the two-pose round score what each scores against its own pose alone.
    stage->lastDetectedPoses = {Tracked(Pose("ArmsUp")), nullptr};
    // Pins the best-of rule from both sides: the second coach pose neither lowers the score, as an
    // average would, nor raises it, as a sum would. The next line shows that T alone scores less
    // for this player.
    EXPECT_EQ(stage->JudgePlayerPose(0, *Round({"ArmsUp", "T"})), stage->JudgePlayerPose(0, *Round({"ArmsUp"})));
    EXPECT_GT(stage->JudgePlayerPose(0, *Round({"ArmsUp", "T"})), stage->JudgePlayerPose(0, *Round({"T"})));
}

TEST_F(CopyCatStageTest, VerdictShowsEachHalfAndGivesTheWinnerItsPointAfterOnePointFourSeconds) {
    // The two halves differ in colour, so one pixel from the middle of a polaroid tells which half
    // it was cut from.
    auto photo = std::make_shared<engine::Texture>(1280, 720);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) photo->SetPixel(x, y, x < 640 ? engine::Color(1, 0, 0) : engine::Color(0, 0, 1));
    struct Case {
        int first, second;
        std::optional<int> pointFor;
        bool firstInWinnerColour, secondInWinnerColour;
    };
    // In a tie both texts take the winner's colour, yet neither player gets a point.
    const Case cases[] = {{87, 60, 0, true, false}, {40, 73, 1, false, true}, {87, 87, std::nullopt, true, true}};
    for (const Case& c : cases) {
        // Scores carry over from case to case, so each case is measured against the scores it
        // began with.
        const int before[2] = {Score(0), Score(1)};
        stage->lastRoundPlayer1Score = c.first;
        stage->lastRoundPlayer2Score = c.second;
        // No judging runs here, so the winner index has to be set to agree with the two scores;
        // the verdict reads it as the stage's state.
        stage->lastRoundWinnerIndex = c.first > c.second ? 0 : c.second > c.first ? 1 : CopyCatStage::kTie;
        // Runs on across later frames. The first polaroid is already there when the call returns,
        // before any frame has passed.
        stage->ShowVerdictWithPolaroidCapturedEffect(photo).Forget();
        ASSERT_EQ(Polaroids().size(), 1u) << "player one's polaroid comes at once";
        // 21 frames, just short of the 24 that player two's polaroid waits; the next step ends at
        // frame 27, just past it.
        Seconds(0.35);
        EXPECT_EQ(Polaroids().size(), 1u);
        Seconds(0.1);
        ASSERT_EQ(stage->spawnedThumbnailDisplays.size(), 2u) << "player two's 0.4 s later";
        for (int p = 0; p < 2; ++p) {
            auto* effect = stage->spawnedThumbnailDisplays[static_cast<size_t>(p)]->GetComponent<PhotoCapturedEffect>();
            ASSERT_NE(effect, nullptr);
            ASSERT_TRUE(effect->picture());
            EXPECT_EQ(effect->picture()->width(), 640);
            EXPECT_EQ(effect->picture()->height(), 720);
            const engine::Color middle = effect->picture()->GetPixel(320, 360);
            EXPECT_EQ(middle.r > 0.5f, p == 0) << "player one gets the left half, player two the right";
            EXPECT_EQ(effect->textMesh->text(), std::to_string(p == 0 ? c.first : c.second) + "%");
            const bool winner = p == 0 ? c.firstInWinnerColour : c.secondInWinnerColour;
            EXPECT_EQ(effect->textMesh->color(), winner ? effect->winnerTextColor : effect->loserTextColor);
            EXPECT_EQ(effect->frame->anchoredPosition(), glm::vec2(p == 0 ? -200.0f : 200.0f, 0.0f));
            // Brings the angle into the range from -180 to 180, since a tilt to the right may be
            // read back as 346: 346 + 540 = 886, which leaves 166 after whole turns, and 166 - 180
            // = -14. A tilt of 14 comes back as 14.
            const float tilt = std::fmod(effect->frame->transform().localEulerAngles().z + 540.0f, 360.0f) - 180.0f;
            EXPECT_NEAR(tilt, p == 0 ? 14.0f : -14.0f, 1e-3f);
        }
        // This ends at frame 81, three before the point is due at frame 84. The following step
        // ends at frame 87.
        Seconds(0.9);  // 1.35 s after the photo
        EXPECT_EQ(Score(0), before[0]);
        EXPECT_EQ(Score(1), before[1]);
        Seconds(0.1);
        // An empty pointFor equals neither 0 nor 1, so a tie expects no change on either side.
        EXPECT_EQ(Score(0), before[0] + (c.pointFor == 0 ? 1 : 0)) << c.first << " - " << c.second;
        EXPECT_EQ(Score(1), before[1] + (c.pointFor == 1 ? 1 : 0)) << c.first << " - " << c.second;
        stage->HandleLifecycleStateChanged(animator, StageLifecycleState::VerdictEnd);
        EXPECT_TRUE(stage->spawnedThumbnailDisplays.empty());
        // The stage's list is empty at once, but the objects themselves are looked for only after
        // a frame, which gives their removal time to take effect.
        test.RunFrames(1, kCopyCatStageFrame);
        EXPECT_TRUE(Polaroids().empty()) << "the verdict's end removes the polaroids";
    }
}

TEST_F(CopyCatStageTest, ATurnKeepsEachPlayersLastPoseAndAFailedPhotoShowsNoVerdict) {
    core->state = GameState::Playing;
    // Three levels of two rounds each. The queue is filled by the change to Playing itself, before
    // a frame has run.
    EXPECT_EQ(stage->orderedPoses.size(), 6u);
    const auto head = stage->orderedPoses.front();
    Seconds(1.0);
    Detect(Tracked(Pose("T")), Tracked(Pose("T")));
    EXPECT_FALSE(stage->lastDetectedPoses[0]) << "poses before the turn are not kept";
    // Play is now 2.5 s old and the turn has opened the window in which poses are kept.
    Seconds(1.5);  // into the turn
    ASSERT_TRUE(stage->isCapturing);
    const auto first = Tracked(Pose("ArmsUp"));
    const auto second = Tracked(Pose("Y"), 180.0f);
    Detect(Tracked(Pose("T")), second);
    // A null slot must not wipe the stored pose, or a player who steps out just before the end
    // would be judged at 0.
    Detect(first, nullptr);  // player two left the picture
    EXPECT_EQ(stage->lastDetectedPoses[0], first);
    EXPECT_EQ(stage->lastDetectedPoses[1], second) << "a player who left keeps the pose seen last in the turn";
    Seconds(3.2);  // past the turn's end: judged, the photo fails (nothing is rendered)
    EXPECT_FALSE(stage->isCapturing);
    EXPECT_EQ(stage->orderedPoses.size(), 5u);
    EXPECT_NE(stage->orderedPoses.front(), head) << "the judged round left the queue";
    // The count goes up for a failed photo as well, so it counts attempts and not polaroids.
    EXPECT_EQ(stage->numberOfPolaroidCaptures, 1);
    EXPECT_TRUE(test.log().Contains("CopyCatStage: the photo of round 1 failed"));
    // Longer than the 1.4 s a point takes after a photo, so a verdict that was merely late would
    // show up here.
    Seconds(3.0);
    EXPECT_TRUE(Polaroids().empty());
    EXPECT_EQ(Score(0) + Score(1), 0) << "no photo, no point";
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Turn")) << "no verdict without the photo";
}

TEST_F(CopyCatStageTest, LevelsPlayInOrderAndAnExhaustedQueueEndsTheGameOnlyWhenAsked) {
    // The pass with false comes first because it leaves the core in Playing; the other pass ends
    // the game.
    for (bool endWhenExhausted : {false, true}) {
        config->endGameWhenPosesExhausted = endWhenExhausted;
        core->state = GameState::Playing;
        stage->levels = {Level{{Round({"ArmsUp"}, 1), Round({"Y"}, 2)}}, Level{{Round({"T"}, 3)}}};
        // Rounds queued earlier would otherwise play first: the six from the change to Playing, or
        // the three refilled at the end of the first pass. SetupHintsForNextRound draws from the
        // levels only when the queue is empty.
        stage->orderedPoses.clear();
        stage->SetupHintsForNextRound();
        std::vector<int> order;
        // Emptying the queue by hand also sets up the exhausted state that VerdictEnd is tested
        // with below.
        while (!stage->orderedPoses.empty()) {
            order.push_back(stage->orderedPoses.front()->poseConfigs[0].poseIndex);
            stage->orderedPoses.pop_front();
        }
        ASSERT_EQ(order.size(), 3u);
        // Compared as a set, because rounds are shuffled within a level: 1, 2 and 2, 1 are both
        // right. Round 3 belongs to the second level and must stay last.
        EXPECT_EQ(std::set<int>(order.begin(), order.begin() + 2), (std::set<int>{1, 2}));
        EXPECT_EQ(order[2], 3);
        stage->HandleLifecycleStateChanged(animator, StageLifecycleState::VerdictEnd);
        EXPECT_EQ(core->state.Value() == GameState::Ending, endWhenExhausted);
        if (endWhenExhausted) break;
        stage->HandleLifecycleStateChanged(animator, StageLifecycleState::AwaitBegin);
        ASSERT_EQ(stage->orderedPoses.size(), 3u) << "the next hint refills the queue";
        EXPECT_EQ(stage->orderedPoses.back()->poseConfigs[0].poseIndex, 3);
    }
}

TEST_F(CopyCatStageTest, EveryVerdictAsksForARawThumbnailOnePointThreeSecondsLater) {
    stage->HandleLifecycleStateChanged(animator, StageLifecycleState::VerdictShow);
    // 75 frames, three before the request is due at frame 78; the next step reaches frame 81. No
    // photo is taken in this test, so the request does not depend on one.
    Seconds(1.25);
    EXPECT_TRUE(rawCaptures.empty());
    Seconds(0.1);
    EXPECT_EQ(rawCaptures, std::vector<SceneCapturer::Size>{SceneCapturer::Size::P720});
}

TEST_F(CopyCatStageTest, EndingMidRoundFreezesTheStageOnAwait) {
    core->state = GameState::Playing;
    // Stops inside the turn, with the window open and the round still in the queue.
    Seconds(3.0);
    ASSERT_TRUE(stage->isCapturing);
    const size_t queued = stage->orderedPoses.size();
    core->state = GameState::Ending;
    test.RunFrames(2, kCopyCatStageFrame);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Await"));
    // At speed 0 the state machine cannot leave Await, so it sends no further lifecycle events
    // however long the scene runs on.
    EXPECT_EQ(animator->speed(), 0.0f);
    EXPECT_TRUE(test.scenes().FindAll<CopyCatGameRule>(false).empty()) << "the rule removes itself";
    // Long enough for the interrupted turn to have ended and been judged, had the stage kept
    // running; the unchanged queue and the count of 0 show that it was not.
    Seconds(10.0);
    EXPECT_EQ(stage->orderedPoses.size(), queued) << "no later lifecycle event runs";
    EXPECT_FALSE(stage->isCapturing);
    EXPECT_EQ(stage->numberOfPolaroidCaptures, 0);
}

TEST_F(CopyCatStageTest, TheRuleAddsEachPointToItsPlayer) {
    // The first argument is the player and the second the points to add, so two calls for player 1
    // must add up to 2 rather than overwrite each other.
    stage->playerScoreUpdated.Invoke(1, 1);
    stage->playerScoreUpdated.Invoke(1, 1);
    stage->playerScoreUpdated.Invoke(0, 1);
    stage->playerScoreUpdated.Invoke(5, 1);  // no such player: logged, nothing changes
    EXPECT_EQ(Score(0), 1);
    EXPECT_EQ(Score(1), 2);
    EXPECT_TRUE(test.log().Contains("CopyCatGameRule: a point for unknown player 5"));
}

}  // namespace
}  // namespace Fizzmoor::CopyCat
