/*
 * Checks the round logic of the driver without the real scene. The fixture builds a small scene
 * with real detectors, points controllers and a slider, counts the driver's events, and runs one
 * frame, so each test begins with the first round already running. Tests then feed scores through
 * the detectors' events or hand them whole detections, and move time on with Seconds. Several
 * tests also write the driver's public fields to set up a case directly.
 */
#include "minigames/copywars/CopyWarsGameDriver.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/posecompare/ContinuousPoseMatchDetector.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Slider.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "minigames/copycat/CopyCatPoseBook.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::CopyWars {
namespace {

using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::ContinuousPoseMatchDetector;
using Fizzmoor::Common::PointsScoreController;
using Fizzmoor::CopyCat::CopyCatPoseBook;

constexpr double kCopyWarsGameDriverFrame = 1.0 / 60.0;

class CopyWarsGameDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.LoadScene([&](engine::Scene& scene) {
            for (int p = 0; p < 2; ++p) {
                auto& side = scene.CreateGameObject(p == 0 ? "Left" : "Right");
                auto& display = side.AddComponent<BazaarPartyScoreController>();
                // The points controller sits on a child of the side's object and passes its points
                // to the display on the parent.
                points[static_cast<size_t>(p)] = &scene.CreateGameObject("Points", &side).AddComponent<PointsScoreController>();
                points[static_cast<size_t>(p)]->scoreController = &display;
                detectors[static_cast<size_t>(p)] =
                    &scene.CreateGameObject(p == 0 ? "Match1" : "Match2").AddComponent<ContinuousPoseMatchDetector>();
                detectors[static_cast<size_t>(p)]->player = p == 0 ? Fizzmoor::Common::Agent::PlayerOne : Fizzmoor::Common::Agent::PlayerTwo;
            }
            slider = &scene.CreateGameObject("Slider").AddComponent<engine::ui::Slider>();
            hint = &scene.CreateGameObject("Hint").AddComponent<engine::SpriteRenderer>();
            engine::GameObject& driverObject = scene.CreateGameObject("Driver");
            // The object stays active and gets no gameCore, so here the first round needs no
            // Playing state to begin.
            driver = &driverObject.AddComponent<CopyWarsGameDriver>();
            driver->gameStateChannel = channel;
            driver->levels = CopyCatPoseBook::Levels();
            driver->hintRenderer = hint;
            driver->sliderIndicator = slider;
            driver->player1PoseMatchDetector = detectors[0];
            driver->player2PoseMatchDetector = detectors[1];
            driver->playerScoreControllers = {points[0], points[1]};
        });
        // The counters are attached before the first frame below. The first round starts in that
        // frame, and its onHintUpdated would otherwise go uncounted.
        for (auto* event : {&driver->onPlayer1WonTick, &driver->onPlayer2WonTick, &driver->player1WonRound,
                            &driver->player2WonRound, &driver->onRoundTimeout, &driver->onHintUpdated}) {
            // The event's address is the key, so Count finds the number by being passed the same
            // member of the driver.
            event->Add([this, event] { ++counts[event]; });
        }
        test.RunFrames(1, kCopyWarsGameDriverFrame);
    }
    // Time is turned into whole frames: 0.45 s is 27 frames, 4.9 s is 294. Rounding keeps a
    // quotient just below a whole number from losing a frame.
    void Seconds(double seconds) { test.RunFrames(static_cast<int>(std::lround(seconds / kCopyWarsGameDriverFrame)), kCopyWarsGameDriverFrame); }
    // An event that never fired has no entry yet; the lookup creates it with 0.
    int Count(engine::Event<>& event) { return counts[&event]; }
    int Points(int p) { return points[static_cast<size_t>(p)]->score->value(); }

    std::shared_ptr<Fizzmoor::Common::GameStateChannel> channel = std::make_shared<Fizzmoor::Common::GameStateChannel>();
    engine::testing::TestEngine test;
    std::array<PointsScoreController*, 2> points{};
    std::array<ContinuousPoseMatchDetector*, 2> detectors{};
    engine::ui::Slider* slider = nullptr;
    engine::SpriteRenderer* hint = nullptr;
    CopyWarsGameDriver* driver = nullptr;
    std::map<const void*, int> counts;
};

TEST_F(CopyWarsGameDriverTest, TheFirstRoundStartsAtOnceWithItsHintForBothDetectors) {
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Matching);
    ASSERT_TRUE(driver->currentConfig);
    EXPECT_EQ(hint->sprite, driver->currentConfig->spriteHint);
    EXPECT_EQ(detectors[0]->roundConfig, driver->currentConfig);
    EXPECT_EQ(detectors[1]->roundConfig, driver->currentConfig);
    // There are six levels, and starting the round took one of them off the queue.
    EXPECT_EQ(driver->orderedPoses.size(), 5u) << "the running round left the queue";
    EXPECT_EQ(Count(driver->onHintUpdated), 1);
}

TEST_F(CopyWarsGameDriverTest, TicksGoToTheBetterLatestScoreAtMostEveryHalfSecond) {
    struct Emission {
        double after;  // seconds since the previous emission
        int player;
        int score;
        // The expected bar value is player one's part of both latest scores: 60 against 40 gives
        // 60 / 100 = 0.6, and 90 against 60 gives 90 / 150 = 0.6.
        float slider;
        // Running totals since the round began, not the change made by this row.
        int ticks1, ticks2;
    };
    // The half second counts from the last tick, not from the last emission: 0.1 + 0.45 = 0.55 s
    // allows the third row its tick, and 0.2 + 0.35 = 0.55 s the sixth. All rows together take 2.2
    // s, so the five-second time-out does not interfere.
    const Emission emissions[] = {
        {0.0, 2, 40, 0.0f, 0, 1},    // player one never tracked: the other wins, at once (first tick)
        {0.1, 1, 60, 0.6f, 0, 1},    // within the half second: the slider follows, no tick
        {0.45, 2, 60, 0.5f, 0, 2},   // 60 and 60 alike: equal scores go to player two
        {0.55, 1, 90, 0.6f, 1, 2},   // player one ahead
        {0.2, 2, 10, 0.9f, 1, 2},    // within the half second again
        {0.35, 1, 0, 0.0f, 1, 3},    // 0 against 10: player two
        {0.55, 2, 0, 0.5f, 1, 4},    // both 0: the bar is even and the tick is player two's
    };
    // The rows build on each other, because the score of the player who does not emit stays in
    // force.
    for (const Emission& e : emissions) {
        Seconds(e.after);
        // Invoking the event directly skips the pose comparison, so the driver receives exactly
        // the score in the table.
        if (e.player == 1) detectors[0]->comparisonScore.Invoke(e.score);
        else detectors[1]->comparisonScore.Invoke(e.score);
        EXPECT_NEAR(slider->value(), e.slider, 1e-5f) << e.player << " " << e.score;
        EXPECT_EQ(driver->player1TickWins, e.ticks1) << e.player << " " << e.score;
        EXPECT_EQ(driver->player2TickWins, e.ticks2) << e.player << " " << e.score;
    }
    EXPECT_EQ(Count(driver->onPlayer1WonTick), 1);
    EXPECT_EQ(Count(driver->onPlayer2WonTick), 4);
}

TEST_F(CopyWarsGameDriverTest, TheTimeOutGivesTheRoundPointByTicks) {
    struct Case {
        int ticks1, ticks2;
        int points1, points2;
        int won1, won2;
    };
    // A tie, 0 to 0 included, gives both players a point but raises neither won event.
    const Case cases[] = {{4, 4, 1, 1, 0, 0}, {5, 3, 1, 0, 1, 0}, {2, 6, 0, 1, 0, 1}, {0, 0, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        // Points and event counts pile up over the cases, so each case compares the differences.
        const int before1 = Points(0), before2 = Points(1), wonBefore1 = Count(driver->player1WonRound),
                  wonBefore2 = Count(driver->player2WonRound);
        // In the first case the round from SetUp is still running and this call changes nothing;
        // in the later cases it starts a round from Waiting.
        driver->StartNextRound();
        ASSERT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Matching);
        // The ticks are set after the start, since starting a round resets them to 0.
        driver->player1TickWins = c.ticks1;
        driver->player2TickWins = c.ticks2;
        driver->TimeoutRound();
        EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Waiting);
        EXPECT_EQ(Points(0) - before1, c.points1) << c.ticks1 << " to " << c.ticks2;
        EXPECT_EQ(Points(1) - before2, c.points2) << c.ticks1 << " to " << c.ticks2;
        EXPECT_EQ(Count(driver->player1WonRound) - wonBefore1, c.won1);
        EXPECT_EQ(Count(driver->player2WonRound) - wonBefore2, c.won2);
        EXPECT_FALSE(detectors[0]->roundConfig) << "the detectors stop emitting";
    }
}

TEST_F(CopyWarsGameDriverTest, RoundsTimeOutAfterFiveSecondsAndStartOnlyWhenAsked) {
    // With the frame run by SetUp this makes 295 of the round's 300 frames; the 12 frames of the
    // next 0.2 s carry it past the end.
    Seconds(4.9);
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Matching);
    driver->StartNextRound();  // during a round: nothing
    EXPECT_EQ(Count(driver->onHintUpdated), 1);
    Seconds(0.2);
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Waiting);
    EXPECT_EQ(Count(driver->onRoundTimeout), 1);
    detectors[0]->comparisonScore.Invoke(80);
    EXPECT_EQ(driver->lastPlayer1Score, 0) << "an emission outside a round is dropped";
    driver->TimeoutRound();
    EXPECT_EQ(Count(driver->onRoundTimeout), 1) << "a time-out outside a round does nothing";
    // Longer than the scene's two-second pause, to show that the driver has no such delay of its
    // own.
    Seconds(3.0);
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Waiting) << "the driver waits for the scene";
    // Leftovers planted on purpose: the start of the next round must clear the score, the ticks
    // and the bar.
    driver->lastPlayer2Score = 30;
    driver->player1TickWins = 3;
    slider->SetValue(0.9f);
    driver->StartNextRound();
    driver->StartNextRound();  // the round already runs
    EXPECT_EQ(Count(driver->onHintUpdated), 2);
    EXPECT_EQ(driver->lastPlayer2Score, 0);
    EXPECT_EQ(driver->player1TickWins, 0);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    Seconds(4.9);
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Matching) << "the new round has its own five seconds";
    Seconds(0.2);
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Waiting);
    // Six rounds in all, then the levels come again.
    for (int round = 0; round < 4; ++round) {
        // Two rounds have been played, so four more use up the six levels. Each pass ends in
        // Waiting, which lets the next start take effect.
        driver->StartNextRound();
        driver->TimeoutRound();
    }
    EXPECT_TRUE(driver->orderedPoses.empty());
    driver->StartNextRound();
    // The seventh start refills the empty queue with six levels and takes one.
    EXPECT_EQ(driver->orderedPoses.size(), 5u);
}

// An undetected elbow is filled in by the comparison, not a failed pose: the player still scores,
// below the whole pose, and the round runs its five seconds.
TEST_F(CopyWarsGameDriverTest, APoseMissingANodeStillScoresBelowTheWholePoseAndTheRoundRunsItsTime) {
    // The round's own pose, held by both players.
    ASSERT_TRUE(driver->currentConfig);
    // The pose is read from the running round, so the test does not depend on which level comes
    // first.
    const auto poseIndex = static_cast<size_t>(driver->currentConfig->poseConfigs.at(0).poseIndex);
    auto whole = std::make_shared<Lumo::Pose>(CopyCatPoseBook::TrackedPose(CopyCatPoseBook::Poses()[poseIndex], 77.0f));
    auto broken = std::make_shared<Lumo::Pose>(*whole);
    // The copy gets a new node in place of the shared one. Changing the existing node instead
    // would alter the whole pose too.
    broken->nodes[Lumo::Pose::kRightElbowNodeIndex] = std::make_shared<Lumo::PoseNode>();  // not detected
    std::vector<int> emitted1, emitted2;
    // These recorders listen beside the driver's own handlers and see the same scores.
    detectors[0]->comparisonScore.Add([&](int32_t score) { emitted1.push_back(score); });
    detectors[1]->comparisonScore.Add([&](int32_t score) { emitted2.push_back(score); });
    auto detection = std::make_shared<Lumo::PoseDetection>();
    detection->frameSize = {256, 144};
    detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
        std::make_shared<Lumo::PlayerPose>(broken, 0.0, 0), std::make_shared<Lumo::PlayerPose>(whole, 0.0, 1)};
    // Forty steps of 0.1 s make 4 s, inside the five-second round.
    for (int i = 0; i < 40; ++i) {
        detectors[0]->HandlePoseDetection(*detection);
        detectors[1]->HandlePoseDetection(*detection);
        Seconds(0.1);
    }
    // Without these checks the loop below could pass with no scores at all, and back() needs an
    // element.
    ASSERT_FALSE(emitted1.empty());
    ASSERT_FALSE(emitted2.empty());
    for (int score : emitted1) {
        EXPECT_GT(score, 0) << "filled in, not scored 0";
        EXPECT_LT(score, emitted2.back()) << "the whole pose matches better";
    }
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Matching) << "4 s in, the round still runs";
    EXPECT_GT(driver->player2TickWins, driver->player1TickWins);
    // Another 66 frames after the 241 already run pass the 300 of the round.
    Seconds(1.1);
    EXPECT_EQ(driver->gameState, CopyWarsGameDriver::GameState::Waiting);
    // The better copy won more ticks, so the round's single point goes to player two.
    EXPECT_EQ(Points(1), 1);
    EXPECT_EQ(Points(0), 0);
}

}  // namespace
}  // namespace Fizzmoor::CopyWars
