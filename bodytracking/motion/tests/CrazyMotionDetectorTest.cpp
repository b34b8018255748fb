/*
 * Checks how wrist movement becomes energy and repetition counts, at three levels. The counting
 * rule is called directly with plain numbers. The scene tests then raise hand-made poses through
 * the manager's event, with explicit times, so that each expected figure can be worked out by
 * hand. The last tests use recorded poses, first fed straight into the event and then played
 * through a running manager. Where poses are raised by hand the manager's object is inactive, so
 * only the test decides what the detector sees.
 */
#include "bodytracking/motion/CrazyMotionDetector.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/detection/PoseRecording.h"
#include "bodytracking/motion/tests/MotionTestPoses.h"
#include "engine/testing/TestEngine.h"

namespace Lumo {
namespace {

using testing::DetectionOf;
using testing::StandingPose;

// The threshold is 2 throughout. A repetition needs a run of at least 2 followed by a change that
// is zero or negative. A change that does not continue the run's direction replaces the total
// instead of being added: 3 then -1 leaves -1, not 2.
TEST(CrazyMotionDetectorTest, RepetitionIsCountedWhenAPositiveRunOfTheThresholdEnds) {
    struct Case {
        float accumulated;
        float change;
        bool rep;
        float accumulatedAfter;
    };
    const Case cases[] = {
        {2.0f, 1.0f, false, 3.0f},    // same direction: the run grows
        {3.0f, -1.0f, true, -1.0f},   // a rightward run of 3 reverses
        {3.0f, 0.0f, true, 0.0f},     // a still frame also ends the run
        {2.0f, -0.5f, true, -0.5f},   // exactly the threshold counts
        {1.5f, -1.0f, false, -1.0f},  // too short a run
        {-3.0f, 1.0f, false, 1.0f},   // a leftward run never counts
        {-3.0f, -1.0f, false, -4.0f},
        {0.0f, 1.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        // The function updates its first argument in place, so it gets a copy of the constant
        // case.
        float accumulated = c.accumulated;
        EXPECT_EQ(CrazyMotionDetector::UpdateAccumulatedChangeAndAnnounceRep(accumulated, c.change, 2.0f), c.rep)
            << c.accumulated << " then " << c.change;
        EXPECT_FLOAT_EQ(accumulated, c.accumulatedAfter) << c.accumulated << " then " << c.change;
    }
}

class CrazyMotionDetectorSceneTest : public ::testing::Test {
protected:
    // The detector is configured inside the scene callback and one frame runs before any pose is
    // raised. Even with withManager false the manager is created, so Raise still has an event to
    // invoke.
    void Build(std::vector<CrazyMotionDetector::NodeConfig> configs, bool withManager = true) {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);  // never starts a camera; the test raises its events
            manager = &tracking.AddComponent<CvDetectionManager>();
            detector = &scene.CreateGameObject("shaking").AddComponent<CrazyMotionDetector>();
            if (withManager) detector->cvDetectionManager = manager;
            detector->nodeConfigs = std::move(configs);
        });
        detector->captureDetection.Add([this](const CrazyMotionDetection& d) { results.push_back(d); });
        test.RunFrames(1);
    }
    // The right wrist (and anything else) of a standing figure at 10 pixels per inch, the wrist moved by `wristX`.
    std::shared_ptr<Pose> WristAt(int wristX, int wristY = 0, double ppi = 10) {
        auto pose = StandingPose({128, 40}, ppi);
        pose->RightWrist().x += wristX;
        pose->RightWrist().y += wristY;
        return pose;
    }
    // Bypasses the camera and the engine clock: the detector sees just this pose and this time in
    // seconds.
    void Raise(std::shared_ptr<Pose> pose, double time) {
        manager->capturePoseDetection.Invoke(DetectionOf({std::move(pose)}, time));
    }
    // With this config a step of one inch gives an energy of 1, and a run counts from two inches.
    static CrazyMotionDetector::NodeConfig Wrist() { return {Pose::kRightWristNodeIndex, 1.0f, 2.0f}; }

    engine::testing::TestEngine test;
    // Plain pointers to components that live in the scene; they are valid only once Build has run.
    CvDetectionManager* manager = nullptr;
    CrazyMotionDetector* detector = nullptr;
    std::vector<CrazyMotionDetection> results;
};

// The steps in inches are 1, 1, 1, -1, -1, -1, 1. The run grows to 3, the fourth step ends it and
// counts, and the total then falls to -3, so the last step to the right ends a leftward run and
// counts nothing. Energy uses the size of the step, so it stays 1 in both directions.
TEST_F(CrazyMotionDetectorSceneTest, WristRunRightThenLeftCountsOneRepetitionAndItsEnergy) {
    Build({Wrist()});
    const int xs[] = {0, 10, 20, 30, 20, 10, 0, 10};  // pixels; 10 per inch
    for (size_t i = 0; i < std::size(xs); ++i) Raise(WristAt(xs[i]), 0.033 * double(i));
    ASSERT_EQ(results.size(), std::size(xs) - 1) << "the first pose has nothing to compare with";
    std::vector<int32_t> xReps;
    for (const CrazyMotionDetection& r : results) {
        xReps.push_back(r.xReps);
        EXPECT_EQ(r.yReps, 0);
        EXPECT_FLOAT_EQ(r.curEnergy, 1.0f) << "one inch per frame at a reference of one inch";
    }
    // Right, right, right, then the reversal ends the 3-inch run; the leftward run never counts.
    EXPECT_EQ(xReps, (std::vector<int32_t>{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(detector->allXRepsForDebugging, 1);
}

// The averages are 4 / 1, then (4 + 0) / 2, then zero: at 0.65 the half second reaches back to
// 0.15, which leaves only the two still steps.
TEST_F(CrazyMotionDetectorSceneTest, AverageEnergyCoversTheLastHalfSecond) {
    Build({Wrist()});
    Raise(WristAt(0), 0.0);
    Raise(WristAt(40), 0.1);    // 4 inches
    Raise(WristAt(40), 0.2);    // still
    Raise(WristAt(40), 0.65);   // still; the 4-inch step (0.1) has left the window
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FLOAT_EQ(results[0].avgEnergy, 4.0f);
    EXPECT_FLOAT_EQ(results[1].avgEnergy, 2.0f);
    EXPECT_FLOAT_EQ(results[2].avgEnergy, 0.0f);
}

// The right wrist gives 2 and the lost left wrist 0, and the sum is divided by both configs.
TEST_F(CrazyMotionDetectorSceneTest, UndetectedNodeAddsNoEnergyButCountsInTheDivisor) {
    Build({Wrist(), {Pose::kLeftWristNodeIndex, 1.0f, 2.0f}});
    auto first = WristAt(0);
    auto second = WristAt(20);
    second->LeftWrist().isDetected = false;
    Raise(first, 0.0);
    Raise(second, 0.033);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FLOAT_EQ(results[0].curEnergy, 1.0f) << "2 inches over two configs";
}

// The third pose is compared with the first, giving 30 pixels or 3 inches. Comparing it with the
// undetected position at 50 would have given 2.
TEST_F(CrazyMotionDetectorSceneTest, NodeLostInThePreviousPoseIsComparedWithAnOlderOne) {
    Build({Wrist()});
    auto lost = WristAt(50);
    lost->RightWrist().isDetected = false;
    Raise(WristAt(0), 0.0);
    Raise(lost, 0.033);
    Raise(WristAt(30), 0.066);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FLOAT_EQ(results[0].curEnergy, 0.0f);
    EXPECT_FLOAT_EQ(results[1].curEnergy, 3.0f);
}

// Covers the inputs that give no measurement: a single pose, an empty slot, no slots, no scale and
// a time that is not a number. The order matters, since the scaled pose at 0.0 is still needed by
// the scaleless ones that follow shortly after.
TEST_F(CrazyMotionDetectorSceneTest, FramesWithoutAMeasurablePlayerRaiseNothing) {
    Build({Wrist()});
    Raise(WristAt(0), 0.0);
    EXPECT_TRUE(results.empty()) << "a single pose";
    manager->capturePoseDetection.Invoke(DetectionOf({nullptr}, 0.033));
    manager->capturePoseDetection.Invoke(DetectionOf({}, 0.05));
    EXPECT_TRUE(results.empty()) << "an empty slot";
    Raise(WristAt(10, 0, 0), 0.066);
    Raise(WristAt(20, 0, 0), 0.1);
    EXPECT_FALSE(results.empty()) << "the older pose still gives the scale";
    // The next poses start at 1.0, too late for the scaled pose at 0.0 to lend them its scale.
    results.clear();
    // Only scaleless poses within the window: nothing.
    for (int i = 0; i < 5; ++i) Raise(WristAt(10 * i, 0, 0), 1.0 + 0.033 * i);
    EXPECT_TRUE(results.empty());
    // A frame time that is not a number is ignored, with a warning.
    Raise(WristAt(0), std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(test.log().Contains("without a usable frame time"));
}

// Poses are raised on a manager that the detector was never given, so none may arrive.
TEST_F(CrazyMotionDetectorSceneTest, WithoutAManagerOrConfigNothingIsRaised) {
    Build({Wrist()}, false);
    Raise(WristAt(0), 0.0);
    Raise(WristAt(30), 0.033);
    EXPECT_TRUE(results.empty());
}

// One config names an unknown node and one has a zero reference, which could not serve as a
// divisor. Both still count when averaging: 3 inches over three configs give 1.
TEST_F(CrazyMotionDetectorSceneTest, UnusableConfigsAreReportedAndAddNothing) {
    Build({{42, 1.0f, 2.0f}, {Pose::kRightWristNodeIndex, 0.0f, 2.0f}, Wrist()});
    // The report must be there before the first pose is raised.
    EXPECT_TRUE(test.log().Contains("node config 42"));
    Raise(WristAt(0), 0.0);
    Raise(WristAt(30), 0.033);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FLOAT_EQ(results[0].curEnergy, 1.0f) << "3 inches over three configs";
}

// No pose is raised here, so the results come from the clock alone. The range of four to five
// allows for where the first interval falls within the second.
TEST_F(CrazyMotionDetectorSceneTest, AutoEventsFollowTheFixedStepClock) {
    Build({Wrist()});
    detector->triggerAutoEvent = true;
    test.RunFrames(50, 0.02);  // one second of fixed steps
    ASSERT_GE(results.size(), 4u);
    ASSERT_LE(results.size(), 5u);
    for (const CrazyMotionDetection& r : results) {
        // Exact comparison is fine because these are fixed values, not measured ones.
        EXPECT_EQ(r.curEnergy, 100.0f);
        EXPECT_EQ(r.avgEnergy, 100.0f);
        EXPECT_EQ(r.xReps, 1);
        EXPECT_EQ(r.yReps, 1);
    }
}

// OpenCV's at takes the row first, so (35, 20) is x 20, y 35. The bar covers rows 10 to 59 at
// energy 1, which puts row 35 inside it and row 75 below.
TEST_F(CrazyMotionDetectorSceneTest, DebugFrameShowsTheEnergyBarAndTheRepetitionTotals) {
    Build({Wrist()});
    Raise(WristAt(0), 0.0);
    Raise(WristAt(10), 0.033);  // energy 1
    detector->debugDrawOrigin = {20, 10};
    cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    detector->DrawOnDebugFrame(frame);
    // 1 x 50 pixels down from the origin, in orange.
    EXPECT_EQ(frame.at<cv::Vec4b>(35, 20), cv::Vec4b(255, 128, 0, 255));
    EXPECT_EQ(frame.at<cv::Vec4b>(75, 20), cv::Vec4b(0, 0, 0, 255));
    // The totals on white boxes right of the bar.
    int white = 0;
    for (int y = 10; y < 60; ++y)
        for (int x = 30; x < 120; ++x) white += frame.at<cv::Vec4b>(y, x) == cv::Vec4b(255, 255, 255, 255);
    // A loose lower bound, so the test does not depend on the exact size of the boxes or digits.
    EXPECT_GT(white, 100);
}

// DestroyImmediate removes the detector before the next pose is raised, so a subscription left
// behind would call into a destroyed object.
TEST_F(CrazyMotionDetectorSceneTest, DestroyedDetectorLeavesTheManagerSafe) {
    Build({Wrist()});
    engine::DestroyImmediate(detector);
    Raise(WristAt(0), 0.0);
    Raise(WristAt(30), 0.033);
    EXPECT_TRUE(results.empty());
}

// Energy and repetitions of the right and left wrists over a whole recording.
struct RecordingFigures {
    // The peak of the averaged energy, not of single frames, so one jumpy pose weighs less.
    float maxAvgEnergy = 0;
    int32_t reps = 0;
    size_t results = 0;
};

// Each call builds its own engine and scene, so no history or running total passes from one
// recording to the next.
RecordingFigures Measure(const std::string& file) {
    engine::testing::TestEngine test;
    CvDetectionManager* manager = nullptr;
    CrazyMotionDetector* detector = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
        tracking.SetActive(false);
        manager = &tracking.AddComponent<CvDetectionManager>();
        detector = &scene.CreateGameObject("shaking").AddComponent<CrazyMotionDetector>();
        detector->cvDetectionManager = manager;
        detector->nodeConfigs = {{Pose::kRightWristNodeIndex, 0.5f, 2.0f}, {Pose::kLeftWristNodeIndex, 0.5f, 2.0f}};
    });
    RecordingFigures figures;
    detector->captureDetection.Add([&](const CrazyMotionDetection& d) {
        figures.maxAvgEnergy = std::max(figures.maxAvgEnergy, d.avgEnergy);
        figures.reps += d.xReps + d.yReps;
        ++figures.results;
    });
    test.RunFrames(1);
    const PoseRecording recording = PoseRecording::Load(testing::BundledPosesPath(file));
    // All frames are raised in one go without running the engine; only the recorded frame times
    // set the pace.
    for (size_t i = 0; i < recording.frames.size(); ++i)
        manager->capturePoseDetection.Invoke(recording.MakeDetection(i, recording.frames[i].frameTime));
    return figures;
}

TEST(CrazyMotionDetectorRecordingTest, ShakingIsVigorousAndStandingIsNot) {
    const RecordingFigures shaking = Measure("one-player-shaking.json");
    const RecordingFigures standing = Measure("one-player-standing.json");
    // Without these minimum counts the standing checks would pass on an empty recording, since
    // zero energy and zero repetitions are also the starting values.
    ASSERT_GT(shaking.results, 60u);
    ASSERT_GT(standing.results, 60u);
    EXPECT_GT(shaking.maxAvgEnergy, 3.0f);
    EXPECT_GE(shaking.reps, 10);
    EXPECT_LT(standing.maxAvgEnergy, 1.0f);
    EXPECT_EQ(standing.reps, 0);
}

// Here the manager's object stays active and plays the recording itself, with the detector
// registered as a sub-detector.
TEST(CrazyMotionDetectorRecordingTest, ResultsReachAGameThroughTheRunningPipeline) {
    engine::testing::TestEngine test;
    CrazyMotionDetector* detector = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        DetectionInputOptions options;
        options.posesFile = testing::BundledPosesPath("one-player-shaking.json");
        options.numOfPlayers = 1;
        CvDetectionManager& manager = AddDetectionManager(scene.CreateGameObject("CvDetectionManager"), options);
        detector = &scene.CreateGameObject("shaking").AddComponent<CrazyMotionDetector>();
        detector->cvDetectionManager = &manager;
        detector->nodeConfigs = {{Pose::kRightWristNodeIndex, 0.5f, 2.0f}, {Pose::kLeftWristNodeIndex, 0.5f, 2.0f}};
        manager.subDetectors.push_back(detector);
    });
    float maxEnergy = 0;
    int results = 0;
    detector->captureDetection.Add([&](const CrazyMotionDetection& d) {
        maxEnergy = std::max(maxEnergy, d.avgEnergy);
        ++results;
    });
    // Two seconds of frames. The bound of 40 results is well under the 120 frames, as not every
    // frame has to bring a new detection.
    test.RunFrames(120, 1.0 / 60.0);
    EXPECT_GT(results, 40);
    EXPECT_GT(maxEnergy, 3.0f);
    EXPECT_EQ(test.unobservedFailures(), 0);
}

}  // namespace
}  // namespace Lumo
