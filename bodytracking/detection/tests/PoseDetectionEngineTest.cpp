/*
 * Drives the pose detection engine with a fake detector and checks its path from a camera frame to
 * an announced detection: choice of back-end and input size, throttling, inference, hand-back to
 * the main thread and assignment of poses to player slots. Process may start one job at a time;
 * its result is announced within the call when inference runs on the main thread, or at a later
 * engine frame when it runs on a worker. Tests steer the fake through its hold, fail and posesFor
 * members. Tests that read the status put up a bar before they create the pose engine, which
 * writes to it from its constructor on.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/detection/tests/DetectionTestSupport.h"
#include "bodytracking/frames/FrameProvider.h"
#include "bodytracking/frames/ProfilerUtil.h"
#include "engine/base/Profiler.h"
#include "engine/base/MainThread.h"
#include "engine/testing/TestEngine.h"

namespace Lumo {
namespace {

using testing::FakePoseDetectorFactory;
using testing::MakeFrame;
using testing::MakeStandingPose;

// A configuration that keeps its own model and processor (no device choice) on the bottom-up
// back-end.
std::shared_ptr<PoseDetectionConfig> FixedConfig(ProcessorType processor = ProcessorType::GPU) {
    auto config = std::make_shared<PoseDetectionConfig>();
    config->poseBackend = PoseBackend::BottomUp;
    config->autoModelSelection = false;
    config->autoProcessorSelection = false;
    config->SetDefaultModel(PoseDetectionConfig::MODEL_MNV1_FUSE3_256P);
    config->SetDefaultProcessorType(processor);
    return config;
}

// Builds an engine whose runner comes from the fixture's factory, so the fixture must be alive
// first. The default ratio, 256 / 144, is one for which an input size exists; a test that wants no
// runner passes another ratio.
std::unique_ptr<PoseDetectionEngine> MakeEngine(double ratio = 256.0 / 144.0, int players = 1,
                                                std::optional<std::vector<glm::vec2>> positions = std::nullopt) {
    return std::make_unique<PoseDetectionEngine>(ratio, FixedConfig(), nullptr, 0, players, positions, true, false,
                                                 ModelPreference::Accurate);
}

class PoseDetectionEngineTest : public ::testing::Test {
protected:
    // Tests start without a status bar. Those that need one register a local bar, which is gone
    // when the test body ends, so the pointer is cleared again afterwards.
    void SetUp() override { RuntimeStatusBar::instance = nullptr; }
    void TearDown() override { RuntimeStatusBar::instance = nullptr; }

    engine::testing::TestEngine engine_;
    // The engine asks for its runner in its constructor, so changes to this factory, such as a
    // null detector, must come before MakeEngine. The behaviour of the detector itself can still
    // be changed later.
    FakePoseDetectorFactory factory_;
    cv::Mat frame_ = MakeFrame(256, 144);
};

TEST(PoseDetectionEngineInputSize, ChoosesTheSizeMatchingTheRatio) {
    // The level is the shorter side and the longer one follows from the ratio, cut to a whole
    // number: at level 256, 256 * 16 / 9 = 455.1 becomes 455. A ratio near neither 16:9 nor 9:16
    // gives no size.
    struct Case {
        const char* name;
        double ratio;
        int level;
        std::optional<cv::Size2d> expected;
    } cases[] = {
        {"landscape 16:9 at 144", 16.0 / 9.0, 144, cv::Size2d(256, 144)},
        {"portrait 9:16 at 144", 9.0 / 16.0, 144, cv::Size2d(144, 256)},
        {"landscape 16:9 at 256", 16.0 / 9.0, 256, cv::Size2d(455, 256)},
        {"4:3 has none", 4.0 / 3.0, 144, std::nullopt},
        {"square has none", 1.0, 144, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PoseDetectionEngine::ChoosePoseInputSize(c.ratio, c.level), c.expected) << c.name;
    }
}

TEST_F(PoseDetectionEngineTest, ThrottleStartsAbout30PerSecondFromFramesAt50PerSecond) {
    auto poseEngine = MakeEngine();
    std::vector<int> started;
    // Frames every 0.02 s over 20 s, main-thread inference so each start completes at once.
    for (int k = 0; k <= 1000; ++k) {
        const int before = factory_.detector->predictions;
        // The third argument is the cap in detections per second, with 0 for no cap. The fourth
        // moves inference to a worker, and the fifth selects parallel mode, shown as PL in the
        // status.
        poseEngine->Process(frame_, 5.0 + 0.02 * k, 30, false, true, true, false);
        if (factory_.detector->predictions > before) started.push_back(k);
    }
    // 20 seconds at 30 per second make 600 starts; the few above that come from the burst at the
    // beginning.
    EXPECT_EQ(started.size(), 603u);
    // The credit of the first start lets the first frames start back to back.
    ASSERT_GE(started.size(), 6u);
    EXPECT_EQ((std::vector<int>(started.begin(), started.begin() + 5)), (std::vector<int>{0, 1, 2, 3, 4}));
    // Later starts space out at 30 per second from 50 frames per second: one or two frames apart,
    // two thirds of them two apart, and never two single gaps in a row.
    int singleGaps = 0, gaps = 0;
    // Only the second half is examined, when the opening burst has long been used up and the
    // spacing is steady.
    for (size_t i = started.size() / 2; i + 1 < started.size(); ++i) {
        const int gap = started[i + 1] - started[i];
        EXPECT_TRUE(gap == 1 || gap == 2) << "gap of " << gap << " frames after start " << i;
        // The first start of the range is left out, because its preceding gap lies outside the
        // range being examined.
        if (gap == 1 && i > started.size() / 2) {
            EXPECT_NE(started[i] - started[i - 1], 1) << "start " << i;
        }
        singleGaps += gap == 1 ? 1 : 0;
        ++gaps;
    }
    // 30 starts from 50 frames make an average gap of 5/3 frames, which is the pattern 1, 2, 2:
    // one gap in three is a single one.
    EXPECT_NEAR(static_cast<double>(singleGaps) / gaps, 1.0 / 3.0, 0.02);
    int inSecondHalf = 0;
    for (int k : started) inSecondHalf += k > 500 ? 1 : 0;
    // Frames 501 to 1000 cover 10 seconds, so the cap of 30 allows 300 starts there.
    EXPECT_NEAR(inSecondHalf, 300, 2);
}

TEST_F(PoseDetectionEngineTest, ThrottleAt60PerSecondStartsEveryFrame) {
    auto poseEngine = MakeEngine();
    // Frames arrive at 50 per second, below the cap of 60, so the throttle has no reason to skip
    // one.
    for (int k = 0; k < 100; ++k) poseEngine->Process(frame_, 5.0 + 0.02 * k, 60, false, true, true, false);
    EXPECT_EQ(factory_.detector->predictions, 100);
}

TEST_F(PoseDetectionEngineTest, NoCapNeverThrottlesAndALaterCapStillStarts) {
    auto poseEngine = MakeEngine();
    // Frames only 1 ms apart would be far above any ordinary cap, so ten predictions show that 0
    // turns the throttle off.
    for (int k = 0; k < 10; ++k) poseEngine->Process(frame_, 1.0 + 0.001 * k, 0, false, true, true, false);
    EXPECT_EQ(factory_.detector->predictions, 10);
    // Switching the cap on afterwards throttles normally instead of blocking every detection.
    for (int k = 0; k < 50; ++k) poseEngine->Process(frame_, 2.0 + 0.02 * k, 30, false, true, true, false);
    // The 50 capped frames span 0.98 seconds, which gives about 30 starts plus the first one. If
    // the uncapped run had left a time debt behind, far fewer would start.
    EXPECT_NEAR(factory_.detector->predictions - 10, 31, 2);
}

TEST_F(PoseDetectionEngineTest, OneJobInFlightSkipsFramesWithoutTouchingTheThrottle) {
    // With hold set, a prediction stays unfinished until CompleteNext is called, which lets the
    // test keep one job in flight for as long as it needs.
    factory_.detector->hold = true;
    auto poseEngine = MakeEngine();
    int announced = 0;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++announced; });

    poseEngine->Process(frame_, 5.0, 30, false, false, true, false);
    ASSERT_TRUE(poseEngine->task.IsPending());
    // The throttle's two values are recorded after the first start. A frame skipped because of a
    // running job must not spend credit or move the last detection time, or the next start would
    // be delayed by frames that were not detected.
    const double balance = poseEngine->timeGapOffsetBalanceForFpsControl;
    const double last = poseEngine->lastDetectionFrameTime;
    for (int k = 1; k <= 10; ++k) poseEngine->Process(frame_, 5.0 + 0.1 * k, 30, false, false, true, false);
    EXPECT_EQ(factory_.detector->predictions, 1);
    EXPECT_EQ(poseEngine->timeGapOffsetBalanceForFpsControl, balance);
    EXPECT_EQ(poseEngine->lastDetectionFrameTime, last);
    EXPECT_EQ(announced, 0);

    // With main-thread inference, completing the prediction also processes and announces it within
    // this call, so no engine frame has to run before the checks below.
    ASSERT_TRUE(factory_.detector->CompleteNext());
    EXPECT_FALSE(poseEngine->task.IsPending());
    EXPECT_EQ(announced, 1);
    poseEngine->Process(frame_, 6.2, 30, false, false, true, false);
    EXPECT_EQ(factory_.detector->predictions, 2);
    ASSERT_TRUE(factory_.detector->CompleteNext());
    EXPECT_EQ(announced, 2);
}

TEST_F(PoseDetectionEngineTest, WorkerInferenceHandsBackOnTheMainThreadAtTheNextUpdate) {
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    auto poseEngine = MakeEngine();
    std::vector<std::shared_ptr<PoseDetection>> announced;
    bool onMain = true;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection> detection) {
        onMain = onMain && engine::MainThread::IsCurrent();
        announced.push_back(detection);
    });
    poseEngine->Process(frame_, 5.0, 30, true, true, true, false);
    EXPECT_TRUE(announced.empty());
    // The job ends on the worker once the hand-back waits for the main thread.
    while (poseEngine->task.IsPending()) std::this_thread::yield();
    // The end of the job is not the end of the detection: the result is now queued for the main
    // thread, and listeners hear of it only when the next frame runs.
    EXPECT_TRUE(announced.empty());
    engine_.RunFrames(1);
    EXPECT_TRUE(factory_.detector->ranOffMainThread);
    EXPECT_TRUE(onMain);
    ASSERT_EQ(announced.size(), 1u);
    const PoseDetection& detection = *announced[0];
    EXPECT_EQ(detection.frameSize, glm::vec2(256, 144));
    EXPECT_EQ(detection.frame, poseEngine->frameForPoseDetection);
    ASSERT_NE(detection.GetPlayerPose(0), nullptr);
    // The time passed to Process travels with the job and comes out on the pose, so listeners get
    // the time of the detected frame and not that of the hand-back.
    EXPECT_DOUBLE_EQ(detection.GetPlayerPose(0)->frameTime, 5.0);
    EXPECT_EQ(poseEngine->lastPoseDetection, announced[0]);
}

// The pose side of the camera-to-pose measurement: a job started while a parked frame is being
// measured moves the state to Processing, its inference's end to ProcessEnd, and the processing
// on the main thread stops the "Camera2Pose" timer and sets Idle. A job without a measurement
// changes nothing.
TEST_F(PoseDetectionEngineTest, APoseJobStepsTheCameraToPoseStateAndStopsItsTimer) {
    using State = ProfilerUtil::FrameState;
    // Atomic because the fake inference advances it on the worker while the main thread may read
    // the clock. Each inference takes exactly 40 ms by this clock, which makes the measured time
    // exact.
    std::atomic<double> nowMs{1000};
    engine::Profiler::SetClock([&] { return nowMs.load(); });
    // Closes the profiler frame in progress, so that samples from the set-up do not mix with those
    // counted below.
    engine::Profiler::EndFrame(0);
    std::atomic<State> stateInInference{State::Idle};
    factory_.detector->posesFor = [&](int) {
        stateInInference = ProfilerUtil::state.load();
        nowMs = nowMs + 40;
        return std::vector{MakeStandingPose(128, 40, 1.5)};
    };
    auto poseEngine = MakeEngine();
    Profile& cameraToPose = ProfilerUtil::GetProfile(ProfilerUtil::kCamera2Pose);
    // The profile is shared by the whole process, so an earlier test may have left a value in it.
    // The expected result is worked out from this value instead of from zero.
    const double before = cameraToPose.timeElapsed();

    // What the camera hand-off does when it parks a frame.
    cameraToPose.StartTimer();
    ProfilerUtil::state = State::Received;
    poseEngine->Process(frame_, 5.0, 30, true, true, true, false);
    while (poseEngine->task.IsPending()) std::this_thread::yield();
    // The state is read inside the inference and once more before any engine frame runs, which
    // separates the steps made on the worker from the one made on the main thread.
    EXPECT_EQ(stateInInference.load(), State::Processing) << "the job's start";
    EXPECT_EQ(ProfilerUtil::state.load(), State::ProcessEnd) << "inference done, not yet processed";
    EXPECT_TRUE(cameraToPose.isRunning());
    engine_.RunFrames(1);
    EXPECT_EQ(ProfilerUtil::state.load(), State::Idle);
    EXPECT_FALSE(cameraToPose.isRunning());
    // The elapsed time is a running average that takes 5 percent of the new sample: with 0 before,
    // a 40 ms sample gives 2 ms.
    EXPECT_DOUBLE_EQ(cameraToPose.timeElapsed(), 0.05 * 40 + 0.95 * before);
    const auto frame = engine::Profiler::LastFrame();
    const auto count = [&](const std::string& name) {
        for (const auto& sample : frame)
            if (sample.name == name) return sample.count;
        return 0;
    };
    // The two changes are the steps to Processing and to ProcessEnd. The return to Idle belongs to
    // the stop, which is counted by its own sample.
    EXPECT_EQ(count("Trova: Camera2Pose Change"), 2);
    EXPECT_EQ(count("Trova: Camera2Pose Stop"), 1);

    // No frame is being measured: the job leaves the state and the timer alone.
    const double measured = cameraToPose.timeElapsed();
    poseEngine->Process(frame_, 5.5, 30, true, true, true, false);
    while (poseEngine->task.IsPending()) std::this_thread::yield();
    engine_.RunFrames(1);
    EXPECT_EQ(stateInInference.load(), State::Idle);
    EXPECT_EQ(ProfilerUtil::state.load(), State::Idle);
    // The second inference advanced the clock by another 40 ms. An unchanged average shows that no
    // timer was started or stopped for it.
    EXPECT_DOUBLE_EQ(cameraToPose.timeElapsed(), measured);
    EXPECT_EQ(factory_.detector->predictions, 2);
    // The clock function refers to a local variable of this test, so it must be removed before the
    // test returns.
    engine::Profiler::SetClock(nullptr);
}

TEST_F(PoseDetectionEngineTest, ParallelModeDropsAResultWhileTheHandBackIsPending) {
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    auto poseEngine = MakeEngine();
    int announced = 0;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++announced; });

    // Both detections finish on a worker before the main loop's next update runs a hand-back.
    poseEngine->Process(frame_, 5.0, 0, true, true, true, false);
    while (poseEngine->task.IsPending()) std::this_thread::yield();
    // The job is over but its hand-back has not run, since no engine frame was stepped. This is
    // the state in which a new job may start and yet its result is given up.
    EXPECT_TRUE(poseEngine->IsDecodePending());
    poseEngine->Process(frame_, 5.1, 0, true, true, true, false);
    while (poseEngine->task.IsPending()) std::this_thread::yield();
    // Both frames reached the detector, so the missing second announcement is due to the dropped
    // result and not to a skipped frame.
    EXPECT_EQ(factory_.detector->predictions, 2);

    // More frames than one hand-back needs, so that a second result, had it been queued, would
    // show up as a second announcement.
    engine_.RunFrames(3);
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(poseEngine->IsDecodePending());
}

TEST_F(PoseDetectionEngineTest, CameraToPoseIsMeasuredFromTheFramesArrivalAndBusyFramesAreCounted) {
    RuntimeStatusBar bar;
    RuntimeStatusBar::instance = &bar;
    factory_.detector->hold = true;
    auto poseEngine = MakeEngine();
    std::vector<double> measuredAtAnnouncement;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) {
        // Read inside the handler, because a check after the announcement could not tell whether
        // the measurement was stored before or after the listeners ran.
        measuredAtAnnouncement.push_back(poseEngine->cameraToPoseMs.Last());
    });
    // Sets the arrival 40 ms in the past, which gives the measurement a firm lower bound without
    // any sleep. The upper bound is wide so that a slow machine does not fail the test.
    const double arrival = FrameProvider::SteadyNowMs() - 40.0;
    poseEngine->Process(frame_, 5.0, 30, false, false, true, false, arrival);
    // Three newer frames while the detection is in flight: skipped, never queued behind it.
    for (int k = 1; k <= 3; ++k) poseEngine->Process(frame_, 5.0 + 0.01 * k, 30, false, false, true, false, arrival + k);
    EXPECT_EQ(poseEngine->droppedFrameCount, 3);
    ASSERT_TRUE(factory_.detector->CompleteNext());
    ASSERT_EQ(measuredAtAnnouncement.size(), 1u) << "measured before the detection is announced";
    EXPECT_GE(measuredAtAnnouncement[0], 40.0) << "from the camera's delivery of the detected frame, not a later one";
    EXPECT_LT(measuredAtAnnouncement[0], 40.0 + 5000.0);
    EXPECT_EQ(factory_.detector->predictions, 1);
    EXPECT_EQ(bar.latencyStatus, poseEngine->LatencyStatusText());
    EXPECT_NE(bar.latencyStatus.find(", dropped 3"), std::string::npos) << bar.latencyStatus;
    EXPECT_GT(ProfilerUtil::GetProfile(ProfilerUtil::kCamera2Pose).timeElapsed(), 0.0) << "C2P on the status bar";

    // Frames all at one time until the cap skips one: counted apart from the drops.
    for (int k = 0; k < 5 && poseEngine->throttledFrameCount == 0; ++k) {
        // The frame time stands still, so no new credit builds up and each start uses some of what
        // is left until the cap refuses one. The arrival of 0 means that the time is unknown.
        poseEngine->Process(frame_, 5.0, 30, false, false, true, false, 0);
        // A throttled frame leaves no job behind, so there is something to complete only when this
        // frame was really started.
        if (poseEngine->task.IsPending()) {
            ASSERT_TRUE(factory_.detector->CompleteNext());
        }
    }
    EXPECT_EQ(poseEngine->throttledFrameCount, 1);
    EXPECT_EQ(poseEngine->droppedFrameCount, 3);
    EXPECT_EQ(poseEngine->cameraToPoseMs.count(), 1u) << "frames without an arrival time are not measured";
}

TEST_F(PoseDetectionEngineTest, AWorkersResultAsksTheMainLoopForAnEarlyFrame) {
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    auto poseEngine = MakeEngine();
    engine::Scheduler& scheduler = engine_.engine().scheduler();
    // A request left over from the start-up is used up first.
    scheduler.WaitForNextFrame(std::chrono::steady_clock::now(), std::chrono::steady_clock::now());
    poseEngine->Process(frame_, 5.0, 30, true, true, true, false, FrameProvider::SteadyNowMs());
    while (poseEngine->task.IsPending()) std::this_thread::yield();
    const auto now = std::chrono::steady_clock::now();
    // The deadline is 5 seconds away. A true result means that the worker's hand-back had asked
    // for a frame, so the loop need not sit out the wait.
    EXPECT_TRUE(scheduler.WaitForNextFrame(now, now + std::chrono::seconds(5))) << "the hand-back does not wait for the paced frame";
    engine_.RunFrames(1);
    EXPECT_EQ(poseEngine->cameraToPoseMs.count(), 1u);
}

TEST_F(PoseDetectionEngineTest, SlotsWithoutAMatchingPoseHoldNone) {
    // Two slots expect x 0.25 and 0.75; one person stands on the left.
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(64, 40, 1.5)}; };
    auto poseEngine = MakeEngine(256.0 / 144.0, 2);
    ASSERT_EQ(poseEngine->playerPoseFlowByPlayerIndex.size(), 2u);
    // Without given positions, the slots sit in the middle of equal strips of the frame: for two
    // players (0 + 0.5) / 2 = 0.25 and (1 + 0.5) / 2 = 0.75, at half height.
    EXPECT_DOUBLE_EQ(poseEngine->playerPoseFlowByPlayerIndex.at(0).playerInfo.normalizedXPosition, 0.25);
    EXPECT_DOUBLE_EQ(poseEngine->playerPoseFlowByPlayerIndex.at(1).playerInfo.normalizedXPosition, 0.75);
    EXPECT_DOUBLE_EQ(poseEngine->playerPoseFlowByPlayerIndex.at(1).playerInfo.normalizedYPosition, 0.5);
    std::shared_ptr<PoseDetection> last;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection> detection) { last = detection; });
    poseEngine->Process(frame_, 5.0, 30, false, true, true, false);
    ASSERT_NE(last, nullptr);
    // The number of players counts slots, not people found, so it stays 2 while the slot on the
    // right holds null. Listeners must check each pose before using it.
    EXPECT_EQ(last->NumOfPlayers(), 2);
    ASSERT_NE(last->GetPlayerPose(0), nullptr);
    EXPECT_EQ(last->GetPlayerPose(0)->playerIndex, 0);
    EXPECT_EQ(last->GetPlayerPose(1), nullptr);
}

TEST_F(PoseDetectionEngineTest, GivenPositionsPlaceTheSlots) {
    // One position for two players: the given entry is used for slot 0, and the list may be
    // shorter than the number of slots. The tolerance covers the step from float to double.
    auto poseEngine = MakeEngine(256.0 / 144.0, 2, std::vector<glm::vec2>{{0.1f, 0.9f}});
    EXPECT_NEAR(poseEngine->playerPoseFlowByPlayerIndex.at(0).playerInfo.normalizedXPosition, 0.1, 1e-6);
    EXPECT_NEAR(poseEngine->playerPoseFlowByPlayerIndex.at(0).playerInfo.normalizedYPosition, 0.9, 1e-6);
    // No entry for slot 1: even spacing.
    EXPECT_DOUBLE_EQ(poseEngine->playerPoseFlowByPlayerIndex.at(1).playerInfo.normalizedXPosition, 0.75);
}

TEST_F(PoseDetectionEngineTest, TooSmallPosesAreNotAssigned) {
    // 0.3 pixels per inch is below 0.004 of a 144-pixel frame height.
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 60, 0.3)}; };
    // The limit here is 0.004 * 144 = 0.576 pixels per inch. The 1.5 used by the other tests lies
    // well above it.
    auto poseEngine = MakeEngine();
    std::shared_ptr<PoseDetection> last;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection> detection) { last = detection; });
    poseEngine->Process(frame_, 5.0, 30, false, true, true, false);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetPlayerPose(0), nullptr);
    // The size limit applies when poses are given to slots. The raw result still holds the small
    // pose, so code that reads it sees people whom no player slot received.
    EXPECT_EQ(poseEngine->lastPoseResult.poses.size(), 1u);
}

TEST_F(PoseDetectionEngineTest, AFailedJobIsReportedAndTheNextFrameStartsANewOne) {
    factory_.detector->fail = true;
    auto poseEngine = MakeEngine();
    poseEngine->Process(frame_, 5.0, 0, false, true, true, false);
    EXPECT_FALSE(poseEngine->task.IsPending());
    // The failure does not leave Process as an exception; it is counted by the engine, and the job
    // no longer blocks the next one.
    EXPECT_EQ(engine_.unobservedFailures(), 1);
    factory_.detector->fail = false;
    int announced = 0;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++announced; });
    poseEngine->Process(frame_, 5.1, 0, false, true, true, false);
    EXPECT_EQ(announced, 1);
}

TEST(PoseDetectionEngineStatus, StatusTexts) {
    using E = PoseDetectionEngine::DetectionError;
    // The number in the text is the height of the input size: 256x144 gives 144, and 144x256 gives
    // 256. An unset parallel value leaves out PL and SR, an unset model leaves out the processor
    // too, and a failed creation puts both into Err().
    struct Case {
        const char* name;
        std::optional<std::string> model;
        std::optional<ProcessorType> processor;
        std::optional<cv::Size2d> size;
        std::optional<bool> parallel;
        std::optional<E> error;
        std::string expected;
    } cases[] = {
        {"running parallel", "mnv1_fuse3_256p", ProcessorType::GPU, cv::Size2d(256, 144), true, std::nullopt,
         " mnv1_fuse3_256p GPU 144 PL"},
        {"running serial", "mnv1_fuse3_256p", ProcessorType::CPU, cv::Size2d(144, 256), false, std::nullopt,
         " mnv1_fuse3_256p CPU 256 SR"},
        {"creation failed", "mnv1_fuse3_256p", ProcessorType::GPU, cv::Size2d(256, 144), std::nullopt, E::FailedToCreatePoseDetector,
         " Err(mnv1_fuse3_256p GPU) 144"},
        {"no size", std::nullopt, std::nullopt, std::nullopt, std::nullopt, E::PoseInputSizeUndefined, " PoseInputSizeUndefined"},
        {"no model", std::nullopt, ProcessorType::GPU, cv::Size2d(256, 144), true, std::nullopt, " 144 PL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoseDetectionEngine::StatusText(c.model, c.processor, c.size, c.parallel, c.error), c.expected) << c.name;
}

TEST_F(PoseDetectionEngineTest, EngineWritesItsStatusToTheBar) {
    RuntimeStatusBar bar;
    RuntimeStatusBar::instance = &bar;
    auto poseEngine = MakeEngine();
    // Before the first Process call the engine does not know the parallel mode, so the text ends
    // after the size. The call then adds PL.
    EXPECT_EQ(bar.poseDetectionStatus, " mnv1_fuse3_256p GPU 144");
    poseEngine->Process(frame_, 5.0, 30, false, true, true, false);
    EXPECT_EQ(bar.poseDetectionStatus, " mnv1_fuse3_256p GPU 144 PL");
    EXPECT_EQ(bar.metrics.at("Pose").count, 1);
    EXPECT_EQ(bar.metrics.at("Pose").unit, "ms");
}

TEST_F(PoseDetectionEngineTest, A4To3FrameHasNoRunnerAndNeverAnnounces) {
    RuntimeStatusBar bar;
    RuntimeStatusBar::instance = &bar;
    auto poseEngine = MakeEngine(4.0 / 3.0);
    EXPECT_EQ(poseEngine->poseDetector, nullptr);
    EXPECT_EQ(bar.poseDetectionStatus, " PoseInputSizeUndefined");
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error, "No suitable pose model."), 1);
    int announced = 0;
    poseEngine->capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++announced; });
    // A 192x144 frame has the same 4:3 ratio as the engine. Without an input size no runner is
    // requested, and Process has to cope with the missing runner.
    poseEngine->Process(MakeFrame(192, 144), 5.0, 30, false, true, true, false);
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(factory_.requests.empty());
}

TEST_F(PoseDetectionEngineTest, AFailedRunnerCreationIsLoggedAndLeavesNoRunner) {
    RuntimeStatusBar bar;
    RuntimeStatusBar::instance = &bar;
    // A null detector makes the factory fail to create a runner. The input size was still found,
    // so the status names the model, the processor and the size.
    factory_.detector = nullptr;
    auto poseEngine = MakeEngine();
    EXPECT_EQ(poseEngine->poseDetector, nullptr);
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error, "Failed to create detector with processor:GPU and model:mnv1_fuse3_256p"), 1);
    EXPECT_EQ(bar.poseDetectionStatus, " Err(mnv1_fuse3_256p GPU) 144");
    poseEngine->Process(frame_, 5.0, 30, false, true, true, false);
    EXPECT_FALSE(poseEngine->task.IsValid());
}

TEST_F(PoseDetectionEngineTest, RequestCarriesModelProcessorAndSize) {
    // 144 / 256 is 9:16, so the request must carry the portrait size, with width and height
    // swapped against the default engine.
    auto poseEngine = MakeEngine(144.0 / 256.0);
    ASSERT_EQ(factory_.requests.size(), 1u);
    EXPECT_EQ(factory_.requests[0].modelName, "mnv1_fuse3_256p");
    EXPECT_EQ(factory_.requests[0].processorType, ProcessorType::GPU);
    EXPECT_EQ(factory_.requests[0].inputSize, cv::Size2d(144, 256));
    EXPECT_EQ(factory_.requests[0].altRuntimeConfig, nullptr);
}

// Adds a top-down model to the fixed configuration, which already has a bottom-up one. Both names
// are then available, and the name in the request tells which back-end was chosen.
std::shared_ptr<PoseDetectionConfig> ConfigWithBackend(PoseBackend backend) {
    auto config = FixedConfig();
    config->poseBackend = backend;
    config->SetTopDownLandmarkModel(PoseDetectionConfig::MODEL_POSE_LANDMARK_LITE);
    return config;
}

TEST_F(PoseDetectionEngineTest, TheBackEndFollowsTheConfigurationAndTheModelFiles) {
    // The bottom-up model files exist nowhere public: the automatic choice runs the top-down
    // networks unless the file is placed in mlModels.
    const auto assets = std::filesystem::temp_directory_path() / ("jh_backend_" + std::to_string(::getpid()));
    std::filesystem::create_directories(assets / "mlModels");
    // Put back whatever the run had, also when an assertion ends the test early.
    struct AssetsDirScope {
        // An own copy of the text, taken before setenv can invalidate the pointer from getenv. An
        // empty optional stands for a variable that was not set, which must be unset again and not
        // set to an empty text.
        std::optional<std::string> previous;
        std::filesystem::path folder;
        ~AssetsDirScope() {
            if (previous) setenv("JH_ASSETS_DIR", previous->c_str(), 1);
            else unsetenv("JH_ASSETS_DIR");
            // The overload with an error code reports a failed removal without throwing, which
            // matters inside a destructor.
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    } scope{std::getenv("JH_ASSETS_DIR") ? std::optional<std::string>(std::getenv("JH_ASSETS_DIR")) : std::nullopt, assets};
    setenv("JH_ASSETS_DIR", assets.c_str(), 1);
    struct Case {
        const char* name;
        PoseBackend backend;
        bool bottomUpFilePresent;
        bool topDown;
        std::string model, status;
    };
    // Only the automatic choice looks at the file. The two explicit choices are each paired with
    // the file state that would send the automatic one the other way, so they prove that the
    // request wins.
    const Case cases[] = {
        {"auto without the file", PoseBackend::Auto, false, true, "pose_landmark_lite", " top-down:pose_landmark_lite GPU 144"},
        {"auto with the file", PoseBackend::Auto, true, false, "mnv1_fuse3_256p", " mnv1_fuse3_256p GPU 144"},
        {"top-down asked for", PoseBackend::TopDown, true, true, "pose_landmark_lite", " top-down:pose_landmark_lite GPU 144"},
        {"bottom-up asked for", PoseBackend::BottomUp, false, false, "mnv1_fuse3_256p", " mnv1_fuse3_256p GPU 144"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = assets / "mlModels" / "mnv1_fuse3_256p_w256xh144.tflite";
        // The folder is shared by all cases, so a file from the case before must go first.
        std::filesystem::remove(file);
        // The content is no real model. The fake factory does not load it; only its presence
        // counts here.
        if (c.bottomUpFilePresent) std::ofstream(file) << "model";
        RuntimeStatusBar bar;
        RuntimeStatusBar::instance = &bar;
        // The factory keeps its requests across cases, and the checks below expect exactly the one
        // made by this case's engine.
        factory_.requests.clear();
        PoseDetectionEngine poseEngine(256.0 / 144.0, ConfigWithBackend(c.backend), nullptr, 0, 2, std::nullopt, true, false,
                                       ModelPreference::Accurate);
        ASSERT_EQ(factory_.requests.size(), 1u);
        EXPECT_EQ(factory_.requests[0].topDown, c.topDown);
        EXPECT_EQ(factory_.requests[0].modelName, c.model);
        EXPECT_EQ(factory_.requests[0].numOfPlayers, 2);
        EXPECT_EQ(poseEngine.backendName, c.topDown ? PoseDetectionEngine::kTopDownBackend : PoseDetectionEngine::kBottomUpBackend);
        EXPECT_EQ(bar.poseDetectionStatus, c.status);
        EXPECT_FALSE(bar.poseModelUnusable);
        // The bar ends with this round of the loop, so the global pointer is cleared before that.
        RuntimeStatusBar::instance = nullptr;
    }
}

TEST_F(PoseDetectionEngineTest, NoUsableModelIsMarkedOnTheBar) {
    RuntimeStatusBar bar;
    RuntimeStatusBar::instance = &bar;
    factory_.detector = nullptr;
    auto poseEngine = std::make_unique<PoseDetectionEngine>(256.0 / 144.0, ConfigWithBackend(PoseBackend::TopDown), nullptr,
                                                            0, 1, std::nullopt, true, false, ModelPreference::Accurate);
    // This flag tells a failed runner apart from a working one without reading the status text;
    // the successful creations in the test above leave it false.
    EXPECT_TRUE(bar.poseModelUnusable);
    EXPECT_EQ(bar.poseDetectionStatus, " Err(top-down:pose_landmark_lite GPU) 144");
}

TEST_F(PoseDetectionEngineTest, DebugLinesAndDrawing) {
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    auto poseEngine = MakeEngine();
    // Main-thread inference with parallel mode off: the result is complete when the call returns,
    // and the second debug line reads False.
    poseEngine->Process(frame_, 5.0, 30, false, false, true, false);
    const std::vector<std::string> lines = poseEngine->DebugLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "ml_name: mnv1_fuse3_256p");
    EXPECT_EQ(lines[1], "parallel: False");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the measured time open.
    EXPECT_EQ(lines[2].rfind("pose: ", 0), 0u);
    // A value other than zero shows that the standing pose was found and its scale reached the
    // debug output.
    EXPECT_NE(lines[3], "ppi: 0.00");
    cv::Mat debug = frame_.clone();
    poseEngine->DrawOnDebugFrame(debug, true, true, true, true, true, true, true);
    // The sum of absolute differences is above zero as soon as one pixel has changed, so this
    // proves that something was drawn, not what or where.
    EXPECT_GT(cv::norm(debug, frame_, cv::NORM_L1), 0);
}

}  // namespace
}  // namespace Lumo
