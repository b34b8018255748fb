/*
 * Tests repetition counting from pose input to the counted result. Recorded poses check whole
 * sessions, while a synthetic body moved by known inches checks thresholds, time windows, event
 * reuse and repeated poses. Steps drives the engine one frame at a time with a rising clock, and
 * results are read from moveCount or from captureDetection. The last test calls the analyzer's tag
 * matching directly with hand-made events.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/detection/PoseRecording.h"
#include "bodytracking/fitness/FitnessMoveEngine.h"
#include "bodytracking/fitness/FitnessMoveTypeUtils.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"

using namespace Lumo;

namespace {

// Frame spacing in seconds for the synthetic tests; recordings bring their own times.
constexpr double kFitnessMoveAnalysisDt = 1.0 / 30;

std::string PosesDir() {
    // Falls back to the working directory when the variable is not set.
    const char* root = std::getenv("JH_SOURCE_DIR");
    return std::string(root ? root : ".") + "/assets/poses/";
}

// Counts each slot's repetitions of `type` over `loops` passes of a recording, one pose per frame.
std::vector<int> CountOnRecording(const std::string& file, FitnessMoveType type, int loops = 1) {
    const PoseRecording recording = PoseRecording::Load(PosesDir() + file);
    std::vector<std::unique_ptr<FitnessMoveEngine>> engines;
    // Given its full size up front, since the handlers keep a reference to it and index it by
    // slot.
    std::vector<int> counts(static_cast<std::size_t>(recording.numOfPlayers), 0);
    for (int slot = 0; slot < recording.numOfPlayers; ++slot) {
        engines.push_back(std::make_unique<FitnessMoveEngine>(type, slot));
        // slot is captured by value, so each handler keeps its own number after the loop moves on.
        engines.back()->captureDetection.Add([&counts, slot, type](const FitnessMoveDetection& detection) {
            EXPECT_EQ(detection.playerIndex, slot);
            EXPECT_EQ(detection.type, type);
            ++counts[static_cast<std::size_t>(slot)];
        });
    }
    for (int loop = 0; loop < loops; ++loop)
        for (std::size_t i = 0; i < recording.frames.size(); ++i) {
            // Each pass is shifted by the recording's length to keep time rising. If the second
            // pass started at 0 again, the engine would drop its poses as older than the last one
            // analysed.
            const double t = loop * recording.duration + recording.frames[i].frameTime;
            const auto detection = recording.MakeDetection(i, t);
            for (int slot = 0; slot < recording.numOfPlayers; ++slot)
                engines[static_cast<std::size_t>(slot)]->Process(t, detection->GetPlayerPose(slot).get());
        }
    // The analyzer's own counter and the events received must agree for each player.
    for (int slot = 0; slot < recording.numOfPlayers; ++slot)
        EXPECT_EQ(engines[static_cast<std::size_t>(slot)]->analyzer.moveCount, counts[static_cast<std::size_t>(slot)]);
    return counts;
}

// A standing player at 1 pixel per inch; `move` shifts chosen nodes up (negative) or down.
struct Body {
    // The same pose object is changed in place, so the engine reads the new positions through the
    // same pointer on its next call.
    std::shared_ptr<PlayerPose> player = std::make_shared<PlayerPose>();
    Body() {
        player->pose = std::make_shared<Pose>();
        // One pixel per inch lets the tests write movements directly in inches.
        player->pose->pixelsPerInch = 1;
        for (int i = 0; i < Pose::nodeNumber; ++i) {
            // Spreads the nodes out at positive coordinates, so the two-node emitters do not skip
            // the frame.
            player->pose->nodes[i]->x = 50 + 3 * i;
            player->pose->nodes[i]->y = 20 + 5 * i;
            player->pose->nodes[i]->isDetected = true;
        }
    }
    void Move(const std::vector<int>& nodes, int dy) {
        for (int node : nodes) player->pose->nodes[node]->y += dy;
    }
};

// One frame holding still, `frames` frames moving `nodes` by `dy` each, then another still frame.
void Steps(FitnessMoveEngine& engine, Body& body, double& t, const std::vector<int>& nodes, int dy, int frames) {
    // Runs frames + 2 times. The first still frame gives a value to measure the first move
    // against, and the last one yields a zero step, which ends the run so that its event is
    // emitted. With 6 frames of -2 that is 8 calls and a rise of 12 inches.
    for (int f = 0; f <= frames + 1; ++f) {
        if (f > 0 && f <= frames) body.Move(nodes, dy);
        t += kFitnessMoveAnalysisDt;
        body.player->frameTime = t;
        engine.Process(t, body.player.get());
    }
}

}  // namespace

TEST(FitnessMoveAnalysisTest, JumpingJacksAndSquatsAreCountedOnRecordings) {
    // Player one does 6 jacks per 6 s loop, player two 4; one player squats 5 times in 10 s.
    EXPECT_EQ(CountOnRecording("two-players-jumping-jacks.json", FitnessMoveType::JumpingJacks, 2), (std::vector<int>{12, 8}));
    EXPECT_EQ(CountOnRecording("one-player-squats.json", FitnessMoveType::Squat), std::vector<int>{5});
    // Standing still counts nothing; jumping jacks are not squats.
    EXPECT_EQ(CountOnRecording("one-player-standing.json", FitnessMoveType::JumpingJacks), std::vector<int>{0});
    EXPECT_EQ(CountOnRecording("one-player-standing.json", FitnessMoveType::Squat), std::vector<int>{0});
    // Two zeros, because the result has an entry for each player even when nothing is counted.
    EXPECT_EQ(CountOnRecording("two-players-jumping-jacks.json", FitnessMoveType::Squat), (std::vector<int>{0, 0}));
}

TEST(FitnessMoveAnalysisTest, JumpingJacksNeedBothWristsAndConsumeTheirEvents) {
    FitnessMoveEngine engine(FitnessMoveType::JumpingJacks, 1);
    int counted = 0;
    engine.captureDetection.Add([&](const FitnessMoveDetection& detection) {
        EXPECT_EQ(detection.playerIndex, 1);
        ++counted;
    });
    Body body;
    double t = 0;
    Steps(engine, body, t, {Pose::kLeftWristNodeIndex}, -2, 6);  // 12 inches, left alone
    EXPECT_EQ(counted, 0);
    // Lowers the left wrist again. This takes 8 frames, so the right rise below ends 16 frames,
    // about 0.53 s, after the left one did.
    Steps(engine, body, t, {Pose::kLeftWristNodeIndex}, 2, 6);
    Steps(engine, body, t, {Pose::kRightWristNodeIndex}, -2, 6);  // right within the second
    EXPECT_EQ(counted, 1);
    // The pair is used up: another right rise alone counts nothing.
    Steps(engine, body, t, {Pose::kRightWristNodeIndex}, 2, 6);
    // No new left rise has come since the count, so this right rise finds no partner.
    Steps(engine, body, t, {Pose::kRightWristNodeIndex}, -2, 6);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(engine.analyzer.moveCount, 1);
}

TEST(FitnessMoveAnalysisTest, SidesWindowsAndSummedThresholds) {
    // Walking: the left arm alone swings up and down.
    {
        FitnessMoveEngine engine(FitnessMoveType::WalkWithArmSwing, 0);
        Body body;
        double t = 0;
        // Each swing is 5 frames of 2 inches up and then down, so three swings should give three
        // counts.
        for (int swing = 0; swing < 3; ++swing) {
            Steps(engine, body, t, {Pose::kLeftWristNodeIndex}, -2, 5);  // 10 inches up
            Steps(engine, body, t, {Pose::kLeftWristNodeIndex}, 2, 5);
        }
        EXPECT_EQ(engine.analyzer.moveCount, 3);
    }
    // Squat: down and up by more than 10 inches; a second apart still counts (window 5 s).
    {
        FitnessMoveEngine engine(FitnessMoveType::Squat, 0);
        Body body;
        double t = 0;
        Steps(engine, body, t, {Pose::kChestNodeIndex}, 2, 6);
        // Sixty still frames keep the poses fresh without movement. The rise then ends 68 frames,
        // about 2.3 s, after the descent, well inside the window.
        for (int i = 0; i < 60; ++i) {
            t += kFitnessMoveAnalysisDt;
            body.player->frameTime = t;
            engine.Process(t, body.player.get());
        }
        Steps(engine, body, t, {Pose::kChestNodeIndex}, -2, 6);
        EXPECT_EQ(engine.analyzer.moveCount, 1);
        // 10 inches exactly is not enough.
        Steps(engine, body, t, {Pose::kChestNodeIndex}, 2, 5);
        // 5 frames of 2 inches make exactly 10, and the comparison is strict, so the count stays
        // at 1.
        Steps(engine, body, t, {Pose::kChestNodeIndex}, -2, 5);
        EXPECT_EQ(engine.analyzer.moveCount, 1);
    }
    // Jump: six nodes rising 6 inches each sum to 36, not more: nothing; 7 each counts.
    const std::vector<int> body6 = {Pose::kNoseNodeIndex,         Pose::kChestNodeIndex,   Pose::kLeftShoulderNodeIndex,
                                    Pose::kRightShoulderNodeIndex, Pose::kLeftHipNodeIndex, Pose::kRightHipNodeIndex};
    struct JumpCase {
        int inchesPerNode;
        double expected;
    } jumps[] = {{6, 0}, {7, 1}};
    // A fresh engine and body for each case keep the first case's events out of the second.
    for (const JumpCase& c : jumps) {
        FitnessMoveEngine engine(FitnessMoveType::Jump, 0);
        Body body;
        double t = 0;
        // The whole shift happens in a single frame: 6 nodes by 6 inches sum to 36, and by 7 to
        // 42.
        Steps(engine, body, t, body6, -c.inchesPerNode, 1);
        Steps(engine, body, t, body6, c.inchesPerNode, 1);
        EXPECT_EQ(engine.analyzer.moveCount, c.expected) << c.inchesPerNode;
    }
}

TEST(FitnessMoveAnalysisTest, TheNewestPoseIsFedAgainUntilANewerOneArrives) {
    // The same pose on every frame repeats its last step: 4 inches of rise become more than 10.
    FitnessMoveEngine engine(FitnessMoveType::JumpingJacks, 0);
    Body body;
    double t = 0;
    body.player->frameTime = t;
    // Gives the wrists a starting value; a first sample has no step yet.
    engine.Process(t, body.player.get());
    body.Move({Pose::kLeftWristNodeIndex, Pose::kRightWristNodeIndex}, -4);
    body.player->frameTime = t += kFitnessMoveAnalysisDt;
    // The pose keeps its time while the engine's clock moves on. Each of the three calls adds 4
    // inches, 12 in total, but the run is still open, so nothing is counted yet.
    for (int i = 0; i < 3; ++i) engine.Process(t += kFitnessMoveAnalysisDt, body.player.get());
    EXPECT_EQ(engine.analyzer.moveCount, 0);
    // A newer time with unchanged positions gives a zero step, which closes the 12-inch run and
    // lets it count.
    body.player->frameTime = t;
    engine.Process(t += kFitnessMoveAnalysisDt, body.player.get());
    EXPECT_EQ(engine.analyzer.moveCount, 1);
    // Holds the pose's time, which is one frame behind the time passed to Process.
    EXPECT_DOUBLE_EQ(engine.lastAnalyzedPoseFrameTime, body.player->frameTime);
}

TEST(FitnessMoveAnalysisTest, WithoutPosesTheAnalysisRunsAndFindsNothing) {
    FitnessMoveEngine engine(FitnessMoveType::Running, 0);
    // A null pose skips the feeding step only; the clock still advances, ending at 9 frame steps
    // after ten calls.
    for (int i = 0; i < 10; ++i) engine.Process(i * kFitnessMoveAnalysisDt, nullptr);
    EXPECT_EQ(engine.analyzer.moveCount, 0);
    EXPECT_DOUBLE_EQ(engine.analyzer.curFrameTime, 9 * kFitnessMoveAnalysisDt);
    // With no events, only the heading line remains.
    EXPECT_EQ(engine.DebugLines(), std::vector<std::string>{"Events"});
    cv::Mat debug(144, 256, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    engine.DrawOnDebugFrame(debug);
    EXPECT_GT(cv::countNonZero(debug.reshape(1) != 0), 0);

    // A type outside the list has no emitters and no rule.
    FitnessMoveEngine odd(static_cast<FitnessMoveType>(42), 0);
    EXPECT_TRUE(odd.analyzer.eventEmitters.empty());
    Body body;
    // Processing a real pose must still work when there is nothing to feed it to.
    odd.Process(0.1, body.player.get());
    EXPECT_TRUE(odd.analyzer.analyzingEventsForDebugging.empty());
    EXPECT_EQ(FitnessMoveTypeUtils::FitnessMoveTypeToString(static_cast<FitnessMoveType>(42)), "Unknown");
    EXPECT_EQ(FitnessMoveTypeUtils::FitnessMoveTypeToString(FitnessMoveType::SquatJump), "SquatJump");
}

TEST(FitnessMoveAnalysisTest, HitFinders) {
    // Sets only the id and the tag, as the finders under test need no times or amplitudes here.
    auto evt = [](int id, const char* tag) {
        FitnessMoveEvent e;
        e.id = id;
        e.tag = tag;
        return e;
    };
    // Newest first.
    const std::vector<FitnessMoveEvent> events = {evt(6, "down"), evt(5, "up"), evt(4, "down"), evt(3, "up"), evt(2, "side")};
    // Tags are asked for in the order they happened, oldest first, while the ids come back newest
    // first.
    EXPECT_EQ(FitnessMoveAnalyzer::FindLastHitOfSequentialEvents({"up", "down"}, events), (std::vector<int>{6, 5}));
    // The newest "down", 6, has no "up" after it, so the match falls back to 5 and the "down"
    // before it, 4.
    EXPECT_EQ(FitnessMoveAnalyzer::FindLastHitOfSequentialEvents({"down", "up"}, events), (std::vector<int>{5, 4}));
    // Other events may lie between the matches: 4 and 3 are passed over on the way to 2.
    EXPECT_EQ(FitnessMoveAnalyzer::FindLastHitOfSequentialEvents({"side", "up", "down"}, events), (std::vector<int>{6, 5, 2}));
    // "side" is the oldest event, so no "down" can come before it.
    EXPECT_TRUE(FitnessMoveAnalyzer::FindLastHitOfSequentialEvents({"down", "side"}, events).empty());
    EXPECT_TRUE(FitnessMoveAnalyzer::FindLastHitOfSequentialEvents({}, events).empty());
    // Here order in time does not matter: each tag gets its newest event, listed in the order of
    // the tags asked for.
    EXPECT_EQ(FitnessMoveAnalyzer::FindLastHitOfAllEvents({"side", "down"}, events), (std::vector<int>{2, 6}));
    // One absent tag empties the whole result; there is no partial hit.
    EXPECT_TRUE(FitnessMoveAnalyzer::FindLastHitOfAllEvents({"side", "jump"}, events).empty());
}
