/*
 * Tests how the tracker measures rendering rate, detection rate, dropped frames and memory, using
 * scripted input. Detect sends one pose detection through the manager's event, and Frame sets the
 * readout's average and runs one frame. The detection rate is updated with or without tracking,
 * while its extremes and the rendering figures change only between StartTracking and StopTracking.
 */
#include "gameruntime/sessions/MetricsTracker.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Fizzmoor::Common {
namespace {

class MetricsTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& detectionObject = scene.CreateGameObject("CvDetectionManager");
            detection = &detectionObject.AddComponent<Lumo::CvDetectionManager>();
            detectionObject.SetActive(false);  // no camera in this test; detections are scripted
            fps = &scene.CreateGameObject("PerfStats").AddComponent<PerfStats>();
            tracker = &scene.CreateGameObject("MetricsTracker").AddComponent<MetricsTracker>();
            tracker->detectionManager = detection;
            tracker->renderingFPS = fps;
        });
        // Lets the components start before a test feeds them.
        engine.RunFrames(1);
    }

    // The default size has fractions on purpose of rounding: 160.4 by 89.6 must be reported as 160
    // by 90.
    void Detect(double runningSeconds, glm::vec2 size = {160.4f, 89.6f}) {
        auto result = std::make_shared<Lumo::PoseDetection>();
        result->frameSize = size;
        result->runningTimeInSeconds = runningSeconds;
        detection->capturePoseDetection.Invoke(result);
    }

    // The frame-rate readout's average, held for the frame.
    void Frame(float averageFps) {
        fps->interval = 1e9f;  // keeps the readout from replacing the scripted value
        fps->lastFpsAvg = averageFps;
        engine.RunFrames(1);
    }

    engine::testing::TestEngine engine;
    Lumo::CvDetectionManager* detection = nullptr;
    PerfStats* fps = nullptr;
    MetricsTracker* tracker = nullptr;
};

TEST_F(MetricsTrackerTest, RenderingRateAndItsExtremesOnlyWhileTracking) {
    Frame(40.0f);
    EXPECT_EQ(tracker->minRenderingFPS, -1) << "before the first tracked frame";
    EXPECT_EQ(tracker->maxRenderingFPS, -1);
    tracker->StartTracking();
    Frame(57.5f);
    EXPECT_EQ(tracker->averageRenderingFPS, 58) << "halves to even";
    // 57.5 and 58.5 both give 58; rounding halves up would give 59 here, so the pair pins the
    // rule.
    Frame(58.5f);
    EXPECT_EQ(tracker->averageRenderingFPS, 58);
    Frame(30.4f);
    Frame(61.0f);
    // The tracked frames gave 58, 58, 30 and 61; the 40 shown before tracking left no mark.
    EXPECT_EQ(tracker->minRenderingFPS, 30);
    EXPECT_EQ(tracker->maxRenderingFPS, 61);
    tracker->StopTracking();
    // Would become the new minimum if frames after StopTracking still counted.
    Frame(10.0f);
    EXPECT_EQ(tracker->averageRenderingFPS, 61);
    EXPECT_EQ(tracker->minRenderingFPS, 30);
    // Starting again does not clear the earlier extremes: the minimum is still 30 below.
    tracker->StartTracking();
    Frame(0.0f);
    EXPECT_EQ(tracker->minRenderingFPS, 30) << "a readout without an average yet is no measure";
    EXPECT_GT(tracker->allocatedRam, 0.0f) << "memory is read while tracking";
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator is not the C library's heap
    EXPECT_GT(tracker->managedRam, 0.0f);
#endif
    EXPECT_GE(tracker->reservedRam, tracker->allocatedRam);
}

TEST_F(MetricsTrackerTest, DetectionRateIsOneSamplePerFiveSecondsOfDetectionTime) {
    for (int i = 0; i < 10; ++i) Detect(0.5);
    EXPECT_EQ(tracker->averageDetectionFPS, 0) << "5.0 s exactly is not yet a sample";
    EXPECT_EQ(tracker->frameWidth, 160);
    EXPECT_EQ(tracker->frameHeight, 90);
    // The eleventh detection brings the sum to 5.5 s, past the 5 s limit: 11 / 5.5 s is 2 per
    // second, and 5500 ms / 11 is 500 ms for each.
    Detect(0.5);
    EXPECT_EQ(tracker->averageDetectionFPS, 2) << "11 detections in 5.5 s";
    EXPECT_NEAR(tracker->averagePoseToFrameMs, 500.0f, 1e-3f);
    EXPECT_EQ(tracker->minDetectionFPS, -1) << "extremes only while tracking";
    tracker->StartTracking();
    // 200 detections of 1/33 s last about 6.06 s. That passes the 5 s limit once and leaves
    // further detections, on which the new rate of 33 can enter the maximum.
    for (int i = 0; i < 200; ++i) Detect(1.0 / 33.0);
    EXPECT_EQ(tracker->averageDetectionFPS, 33);
    EXPECT_EQ(tracker->minDetectionFPS, 2) << "the rate of the last sample before tracking counts on the next detection";
    EXPECT_EQ(tracker->maxDetectionFPS, 33);
}

// Bad input: a detection time that is not a time must not spoil the rate.
TEST_F(MetricsTrackerTest, BrokenDetectionTimesAreSkipped) {
    tracker->StartTracking();
    // Added to the running sum, a NaN would keep it NaN, and no comparison with the limit would be
    // true again.
    Detect(std::numeric_limits<double>::quiet_NaN());
    // If counted, this would leave the sum at -1 + 5.5 = 4.5 s after the valid detections, below
    // the limit, and the rate would stay 0.
    Detect(-1.0);
    detection->capturePoseDetection.Invoke(nullptr);
    for (int i = 0; i < 11; ++i) Detect(0.5);
    EXPECT_EQ(tracker->averageDetectionFPS, 2);
    EXPECT_TRUE(std::isfinite(tracker->averagePoseToFrameMs));
}

TEST_F(MetricsTrackerTest, DroppedFramesAreTheTrackedFramesLongerThanTwoRefreshes) {
    tracker->StartTracking();
    engine.RunFrames(5, 1.0 / 60.0);
    EXPECT_EQ(tracker->droppedFrames, 0);
    // At a refresh rate of 60 Hz two refreshes take 33.3 ms: the 16.7 ms frames above are within
    // that, and these three of 100 ms are not.
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(tracker->droppedFrames, 3);
}

TEST_F(MetricsTrackerTest, TheLogLoopReportsEveryInterval) {
    // Replaces the fixture's scene with one whose tracker has its log settings before its first
    // frame and has no detection manager, which the last check relies on.
    engine.LoadScene([this](engine::Scene& scene) {
        tracker = &scene.CreateGameObject("MetricsTracker").AddComponent<MetricsTracker>();
        tracker->showLog = true;
        tracker->logInterval = 2;
    });
    // 7 frames make 1.75 s, short of the 2 s interval. The next 2 reach 2.25 s and bring the first
    // report; 10 more reach 4.75 s, past the second at 4 s but not a third at 6 s.
    engine.RunFrames(7, 0.25);
    EXPECT_EQ(engine.log().Count("MetricsTracker averageRenderingFPS: "), 0);
    engine.RunFrames(2, 0.25);
    EXPECT_EQ(engine.log().Count("MetricsTracker averageRenderingFPS: "), 1);
    EXPECT_EQ(engine.log().Count("MetricsTracker averageDetectionFPS: "), 1);
    engine.RunFrames(10, 0.25);
    EXPECT_EQ(engine.log().Count("MetricsTracker averageRenderingFPS: "), 2);
    EXPECT_TRUE(engine.log().Contains("no detection manager"));
}

}  // namespace
}  // namespace Fizzmoor::Common
