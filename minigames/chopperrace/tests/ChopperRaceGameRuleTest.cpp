/*
 * Checks the rules that turn hip motion and head tilt into flight, and height into scores and the
 * end of the game. The fixture builds a small scene with a core, a session, two choppers and a
 * disabled pose follower, and runs one frame so that the components have started. Tests then
 * either call the rule directly or move choppers and body points by hand and step frames of fixed
 * length, so that timing can be counted in frames.
 */
#include "minigames/chopperrace/ChopperRaceGameRule.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/testing/RecordingThumbnailCapturer.h"
#include "minigames/chopperrace/ChopperBehavior.h"
#include "minigames/common/SynthLoops.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::ChopperRace {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// Frames last 0.02 s, so 50 frames make one second and 10 frames make 0.2 s.
constexpr double kChopperRaceGameRuleFrame = 1.0 / 50.0;

// The core, the session, two weightless choppers in free space and the rule; motion results are
// handed to the rule directly, and player one's follower has a nose and a chest the test places.
class ChopperRaceGameRuleTest : public ::testing::Test {
protected:
    ChopperRaceGameRuleTest() {
        // These settings are static and outlive the fixture, so they are reset here and again in
        // the destructor to keep tests independent.
        engine::Physics2D::ResetSettings();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<Common::BazaarPartyGameSessionController>();
            session->leftScoreController = &scene.CreateGameObject("Left", &sessionObject).AddComponent<Common::BazaarPartyScoreController>();
            session->rightScoreController = &scene.CreateGameObject("Right", &sessionObject).AddComponent<Common::BazaarPartyScoreController>();
            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::ChopperRace;
            // Without a time limit the clock cannot end a game in the middle of a test; the
            // time-up test calls HandleTimesUp itself.
            activity->enableTimeLimit = false;
            core->activity = activity;
            core->sessionController = session;
            capturer = &scene.CreateGameObject("Capturer").AddComponent<Fizzmoor::Common::RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;
            // With no gravity a chopper holds its speed between impulses, so a change of speed can
            // be put down to the rule.
            config->gravity = 0.0f;
            config->flySfx = Common::SynthLoops::Engine();
            rule = &scene.CreateGameObject("Rule").AddComponent<ChopperRaceGameRule>();
            rule->config = config;
            rule->gameCore = core;
            rule->sessionController = session;
            for (int player = 0; player < 2; ++player) {
                engine::GameObject& object = scene.CreateGameObject("Chopper");
                // Both start at score 0, ten units apart, so that their 1.4 wide boxes do not
                // touch.
                object.transform().SetPosition({player == 0 ? -5.0f : 5.0f, ChopperRaceGameRule::kCourseBottom, 0.0f});
                object.AddComponent<engine::Rigidbody2D>().SetMass(1.0f);
                object.AddComponent<engine::BoxCollider2D>().SetSize({1.4f, 0.7f});
                object.AddComponent<engine::AudioSource>();
                auto& chopper = object.AddComponent<ChopperBehavior>();
                chopper.config = config;
                choppers[size_t(player)] = &chopper;
                rule->choppers.emplace_back(&chopper);
                celebrations[size_t(player)] = &scene.CreateGameObject("Celebration");
                celebrations[size_t(player)]->SetActive(false);
                rule->celebrationGOs.emplace_back(celebrations[size_t(player)]);
            }
            engine::GameObject& followerObject = scene.CreateGameObject("Follower");
            auto& follower = followerObject.AddComponent<Common::PoseFollower>();
            follower.sampleTimeout = 1e9f;
            for (CustomLabel::Key key : {CustomLabel::Key::Nose, CustomLabel::Key::Chest}) {
                engine::GameObject& node = scene.CreateGameObject("Node", &followerObject);
                node.AddComponent<CustomLabel>().labels = {CustomLabel::Key::Player1, key};
                follower.poseNodes.emplace_back(&node);
                (key == CustomLabel::Key::Nose ? nose : chest) = &node;
            }
            rule->poseFollowers.emplace_back(&follower);
            // The test places the body points itself.
            follower.SetEnabled(false);
        });
        engine.RunFrames(1, kChopperRaceGameRuleFrame);
    }
    ~ChopperRaceGameRuleTest() override { engine::Physics2D::ResetSettings(); }

    // The frame after the state change gives the components a chance to act on Playing before the
    // test goes on.
    void Play() {
        core->state = GameState::Playing;
        engine.RunFrames(1, kChopperRaceGameRuleFrame);
    }

    static Lumo::CrazyMotionDetection Energy(float avg) { return Lumo::CrazyMotionDetection{avg, avg, 0, 0}; }

    // Moves the body and the transform together, so that neither holds an old height when the next
    // frame runs. The x position is kept.
    void Place(ChopperBehavior& chopper, float y) {
        chopper.body->SetPosition({chopper.body->position().x, y});
        chopper.transform().SetPosition({chopper.transform().position().x, y, 0.0f});
    }

    // Reads the score from the session's controller for that side, which is what the game shows,
    // and not from the chopper.
    int Shown(int side) { return session->GetScoreController(side)->score(); }

    engine::testing::TestEngine engine;
    std::shared_ptr<ChopperRaceGameConfig> config = std::make_shared<ChopperRaceGameConfig>();
    Common::BazaarPartyGameSessionController* session = nullptr;
    PartyGameCore* core = nullptr;
    Fizzmoor::Common::RecordingThumbnailCapturer* capturer = nullptr;
    ChopperRaceGameRule* rule = nullptr;
    std::array<ChopperBehavior*, 2> choppers{};
    std::array<engine::GameObject*, 2> celebrations{};
    engine::GameObject* nose = nullptr;
    engine::GameObject* chest = nullptr;
};

TEST_F(ChopperRaceGameRuleTest, LiftAndEnginePitchFollowTheAverageEnergy) {
    struct Case {
        const char* name;
        float energy;
        float startSpeedY;
        float speedGain;  // body speed added by the impulse (mass 1)
        float pitch;      // < 0: unchanged
    };
    const Case cases[] = {
        {"0.5 lifts nothing and leaves the pitch", 0.5f, 0.0f, 0.0f, -1.0f},
        {"6: impulse min(0.05, 0.3) x 5.4, pitch 1.2", 6.0f, 0.0f, 0.05f * 5.4f, 1.2f},
        {"2: impulse 0.05 x 5.4, pitch 0.5 at least", 2.0f, 0.0f, 0.05f * 5.4f, 0.5f},
        {"0.6: impulse 0.03 x 5.4, pitch 0.5", 0.6f, 0.0f, 0.03f * 5.4f, 0.5f},
        {"20: pitch 3 at most", 20.0f, 0.0f, 0.05f * 5.4f, 3.0f},
        {"rising at 0.25: no impulse, the pitch still follows", 6.0f, 0.25f, 0.0f, 1.2f},
    };
    ChopperBehavior& chopper = *choppers[0];
    // The largest gain here is 0.05 x 5.4 = 0.27, above the speed cap of 0.25, so the cap has to
    // be off for the gain to be measured.
    chopper.clampVelocity = false;
    for (const Case& c : cases) {
        // A pitch that no case expects, so an untouched pitch can be told from one that was set.
        chopper.audioSource->SetPitch(0.77f);
        chopper.body->SetVelocity({0.0f, c.startSpeedY});
        rule->Fly(chopper, Energy(c.energy));
        engine.RunFrames(1, kChopperRaceGameRuleFrame);
        EXPECT_NEAR(chopper.body->velocity().y - c.startSpeedY, c.speedGain, 1e-3f) << c.name;
        EXPECT_NEAR(chopper.audioSource->pitch(), c.pitch < 0 ? 0.77f : c.pitch, 1e-4f) << c.name;
        chopper.body->SetVelocity({0.0f, 0.0f});
    }
}

TEST_F(ChopperRaceGameRuleTest, TheChopperNeverGoesFasterThanTheCap) {
    Play();
    // This speed has length 5. Cut to 0.25 in the same direction it becomes (0.15, 0.2), which
    // keeps the ratio 0.75.
    choppers[0]->body->SetVelocity({3.0f, 4.0f});
    engine.RunFrames(2, kChopperRaceGameRuleFrame);
    const glm::vec2 v = choppers[0]->body->velocity();
    EXPECT_NEAR(std::hypot(v.x, v.y), 0.25f, 1e-3f);
    EXPECT_NEAR(v.x / v.y, 0.75f, 1e-3f) << "direction kept";
}

TEST_F(ChopperRaceGameRuleTest, OnlyFreshMotionDuringPlayLifts) {
    // The state is not Playing yet, so the result must not be stored; otherwise it could lift the
    // chopper as soon as play begins.
    rule->HandleCrazyMotionDetected(0, Energy(6.0f));
    EXPECT_FALSE(rule->mostRecentCrazyMotionDetection[0].has_value()) << "dropped before play";
    Play();
    rule->HandleCrazyMotionDetected(0, Energy(6.0f));
    engine.RunFrames(10, kChopperRaceGameRuleFrame);
    EXPECT_GT(choppers[0]->transform().position().y, ChopperRaceGameRule::kCourseBottom + 0.01f);
    // A player who stopped shaking stops climbing: the last result is stale after one tick.
    engine.RunFrames(10, kChopperRaceGameRuleFrame);
    const float speed = choppers[0]->body->velocity().y;
    // With no gravity the chopper would coast on for ever, so it is stopped by hand. If the old
    // result still counted, the next 0.4 s would bring the speed back.
    choppers[0]->body->SetVelocity({0.0f, 0.0f});
    engine.RunFrames(20, kChopperRaceGameRuleFrame);
    // Shows that the chopper was really moving before it was stopped, without which the check for
    // zero would prove nothing.
    EXPECT_GT(speed, 0.0f);
    EXPECT_NEAR(choppers[0]->body->velocity().y, 0.0f, 1e-4f);
}

TEST_F(ChopperRaceGameRuleTest, HeightScoresMapTheCourseOntoZeroToHundred) {
    struct Case {
        float height;
        int score;
    };
    // The course runs from 1.674 to 8.3, a length of 6.626. For 4.987 the score is 3.313 / 6.626 =
    // 50 percent, and for 3.3305 it is 1.6565 / 6.626 = 25 percent. Heights outside the course are
    // held to 0 or 100.
    const Case cases[] = {{1.674f, 0}, {0.0f, 0}, {4.987f, 50}, {8.3f, 100}, {12.0f, 100}, {3.3305f, 25}};
    for (const Case& c : cases) EXPECT_EQ(ChopperRaceGameRule::HeightScore(c.height), c.score) << c.height;
}

TEST_F(ChopperRaceGameRuleTest, HalfWayUpRequestsTheThumbnailOnce) {
    Play();
    Place(*choppers[0], 4.987f);
    engine.RunFrames(2, kChopperRaceGameRuleFrame);
    EXPECT_EQ(Shown(0), 50);
    // The second chopper passes half way too, but the request is made once for the whole game and
    // not once for each chopper.
    Place(*choppers[1], 6.0f);
    engine.RunFrames(2, kChopperRaceGameRuleFrame);
    ASSERT_EQ(capturer->captures.size(), 1u);
    EXPECT_EQ(capturer->captures[0].size, Fizzmoor::Common::SceneCapturer::Size::P720);
}

TEST_F(ChopperRaceGameRuleTest, TheFirstToTheTopFreezesEveryScore) {
    Play();
    // Both choppers are placed before a frame runs, so player two's 70 has to be counted although
    // player one finishes at the same time.
    Place(*choppers[1], ChopperRaceGameRule::kCourseBottom + 0.7f * (8.3f - 1.674f));
    Place(*choppers[0], 8.4f);
    engine.RunFrames(2, kChopperRaceGameRuleFrame);
    EXPECT_EQ(Shown(0), 100);
    EXPECT_EQ(Shown(1), 70);
    EXPECT_TRUE(celebrations[0]->activeSelf());
    EXPECT_FALSE(celebrations[1]->activeSelf());
    // Unfrozen, these heights would score about 95 and 20, so both a rise and a fall are shown to
    // be ignored.
    Place(*choppers[1], 8.0f);
    Place(*choppers[0], 3.0f);
    engine.RunFrames(5, kChopperRaceGameRuleFrame);
    EXPECT_EQ(Shown(1), 70) << "player two's score stays";
    EXPECT_EQ(Shown(0), 100);
}

TEST_F(ChopperRaceGameRuleTest, TimesUpMakesTheBestHeightTheScoreAndEndsTheGame) {
    Play();
    // Goes up to 80 and then back to 40, so that the best height and the last height differ when
    // time is up.
    Place(*choppers[0], ChopperRaceGameRule::kCourseBottom + 0.8f * (8.3f - 1.674f));
    engine.RunFrames(2, kChopperRaceGameRuleFrame);
    Place(*choppers[0], ChopperRaceGameRule::kCourseBottom + 0.4f * (8.3f - 1.674f));
    engine.RunFrames(2, kChopperRaceGameRuleFrame);
    EXPECT_EQ(Shown(0), 40) << "without the time-up the last height counts";
    rule->HandleTimesUp();
    // The game is still Playing after 24 frames (0.48 s) and Ending after 26 (0.52 s), which puts
    // the end about half a second after the time-up.
    engine.RunFrames(24, kChopperRaceGameRuleFrame);
    EXPECT_EQ(core->state.Value(), GameState::Playing);
    engine.RunFrames(2, kChopperRaceGameRuleFrame);
    EXPECT_EQ(core->state.Value(), GameState::Ending);
    EXPECT_EQ(Shown(0), 80);
}

TEST_F(ChopperRaceGameRuleTest, HeadTiltTurnsOnlyBeyondTheStartAngleAndAtMost25DegreesASecond) {
    struct Case {
        const char* name;
        float tiltDegrees;  // the nose's lean from straight above the chest; positive: nose to the left
        float rate;
    };
    const Case cases[] = {
        {"upright", 0.0f, 0.0f},
        {"10 degrees is not enough", 10.0f, 0.0f},
        {"20 degrees turns at 10", 20.0f, 10.0f},
        {"40 degrees to the left: 25, capped", 40.0f, 25.0f},
        {"40 degrees to the right: -25", -40.0f, -25.0f},
    };
    for (const Case& c : cases) {
        // Turns degrees into radians. The nose lies one unit from the chest at (-sin a, cos a): 0
        // degrees gives (0, 1), straight up, and a positive angle moves it towards negative x.
        const float a = c.tiltDegrees / 57.29578f;
        EXPECT_NEAR(rule->ComputeHeadTiltAngle({-std::sin(a), std::cos(a)}, {0.0f, 0.0f}), c.rate, 1e-3f) << c.name;
    }
    // With both points in one place there is no direction to measure, and the result must be
    // exactly 0 and not NaN.
    EXPECT_EQ(rule->ComputeHeadTiltAngle({0.0f, 0.0f}, {0.0f, 0.0f}), 0.0f) << "no head-to-chest vector";
    // The default curve already reaches the cap of 25 at 40 degrees, so a result of 12.5 at 45
    // shows that the configured curve is used.
    config->tiltHeadRotationCurve = [](float x) { return x * x; };
    EXPECT_NEAR(rule->ComputeHeadTiltAngle({-std::sin(0.785398f), std::cos(0.785398f)}, {0.0f, 0.0f}), 12.5f, 1e-2f)
        << "45 degrees through a squaring curve: c = 22.5";
}

TEST_F(ChopperRaceGameRuleTest, AChopperLeaningThirtyDegreesTurnsNoFurtherButCanTurnBack) {
    config->enableHeadTilt = true;
    Play();
    ChopperBehavior& chopper = *choppers[0];
    const float a = 40.0f / 57.29578f;
    // Seen body points, as the follower shows them.
    nose->SetActive(true);
    chest->SetActive(true);
    chest->transform().SetPosition({0.0f, 5.0f, 0.0f});
    // The nose leans 40 degrees to the left of the chest, which asks for the full rate of 25
    // degrees a second.
    nose->transform().SetPosition({-std::sin(a), 5.0f + std::cos(a), 0.0f});
    engine.RunFrames(50, kChopperRaceGameRuleFrame);
    EXPECT_NEAR(chopper.body->rotation(), 25.0f, 1.0f) << "one second at 25 degrees a second";
    // Another second at 25 would reach 50 degrees, so the stop at 30 comes from the lean limit.
    engine.RunFrames(50, kChopperRaceGameRuleFrame);
    EXPECT_NEAR(chopper.body->rotation(), 30.0f, 0.6f) << "stops at the lean limit";
    // Unchecked, 90 degrees a second for three frames would add 5.4 degrees. The bound of 32.5
    // leaves room for about one frame, 1.8 degrees, before the spin is stopped.
    chopper.body->SetAngularVelocity(90.0f);
    engine.RunFrames(3, kChopperRaceGameRuleFrame);
    EXPECT_EQ(chopper.body->angularVelocity(), 0.0f) << "spinning stops at the limit";
    EXPECT_LT(chopper.body->rotation(), 32.5f);
    // Mirrors the lean, so the rate becomes -25 and one second takes the chopper from about 30
    // back to about 5. The limit must block only turning further out.
    nose->transform().SetPosition({std::sin(a), 5.0f + std::cos(a), 0.0f});
    engine.RunFrames(50, kChopperRaceGameRuleFrame);
    EXPECT_NEAR(chopper.body->rotation(), 5.0f, 3.0f) << "turned back";
}

}  // namespace
}  // namespace Fizzmoor::ChopperRace
