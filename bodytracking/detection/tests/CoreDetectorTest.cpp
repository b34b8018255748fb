/*
 * Drives a detector that turns frames into pose, hand, ball, palm and fitness results, and checks
 * which engines it makes, keeps or replaces from frame to frame. Each test passes a frame, a time
 * and runtime settings to Process, then reads the detector's fields, the recorded events and the
 * engine log. Pose inference comes from a fake factory and runs inside Process, so results can be
 * checked straight after the call unless the fake is told to hold them. Handlers must be added
 * before the frame they are to observe. Tests that need real model files go to a skip macro when
 * those are absent.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CoreDetector.h"
#include "bodytracking/detection/CvDetector.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/detection/tests/DetectionTestSupport.h"
#include "bodytracking/records/Colors.h"
#include "engine/testing/Requirements.h"
#include "engine/testing/TestEngine.h"

namespace Lumo {
namespace {

using testing::FakePoseDetectorFactory;
using testing::MakeFrame;
using testing::MakeStandingPose;

// Each call makes its own config object, so no two detectors share one. Both automatic choices are
// off, which leaves the model and processor as the config names them.
CoreDetectorSettings Settings() {
    CoreDetectorSettings settings;
    settings.poseDetectionConfig = std::make_shared<PoseDetectionConfig>();
    settings.poseDetectionConfig->autoModelSelection = false;
    settings.poseDetectionConfig->autoProcessorSelection = false;
    return settings;
}

// Main-thread inference, so each started detection is announced inside Process.
CoreDetectorRuntimeSettings Inline() {
    CoreDetectorRuntimeSettings runtime;
    runtime.shouldDoAsyncInference = false;
    // Zero must not hold any frame back: the hand test sends frames 0.1 s apart and expects a pose
    // event for each.
    runtime.maxPoseDetectionFps = 0;
    return runtime;
}

// The member order matters. The engine and the fake factory are constructed before the detector
// and, as C++ destroys members in reverse, outlive it.
class CoreDetectorTest : public ::testing::Test {
protected:
    engine::testing::TestEngine engine_;
    // Nothing hands this to the detector, yet its fake answers the detector's requests, so it has
    // to exist before the first Process call creates a pose engine.
    FakePoseDetectorFactory factory_;
    CoreDetector detector_{Settings()};
};

// The engine is tied to the width-height ratio, not to the size. 256x144 and 512x288 both give
// 1.778 and share one engine, while 144x256 gives 0.5625 and needs another.
TEST_F(CoreDetectorTest, PoseEngineFollowsTheFrameRatio) {
    const CoreDetectorRuntimeSettings runtime = Inline();
    detector_.Process(MakeFrame(256, 144), 1.0, runtime);
    ASSERT_NE(detector_.poseEngine, nullptr);
    EXPECT_NEAR(detector_.poseEngine->frameWidthHeightRatio, 16.0 / 9.0, 1e-12);
    EXPECT_EQ(engine_.log().Count("Create pose engine because it's null"), 1);
    const auto first = detector_.poseEngine;

    // Same ratio at another size: kept.
    detector_.Process(MakeFrame(512, 288), 1.1, runtime);
    EXPECT_EQ(detector_.poseEngine, first);

    detector_.Process(MakeFrame(144, 256), 1.2, runtime);
    EXPECT_NE(detector_.poseEngine, first);
    EXPECT_NEAR(detector_.poseEngine->frameWidthHeightRatio, 9.0 / 16.0, 1e-12);
    EXPECT_EQ(engine_.log().Count("Create pose engine because width-height ratio is not matched."), 1);
    // Two, not three: one engine for the first frame and one for the portrait frame. The 512x288
    // frame in between added none.
    EXPECT_EQ(engine_.log().Count("Initializing new poseEngine with WHRatio: "), 2);
}

// Both frames have the same size, so the ratio cannot be what triggers the new engine. The
// expected log text also fixes the default slot count at 1.
TEST_F(CoreDetectorTest, ASlotCountChangeRecreatesThePoseEngine) {
    CoreDetectorRuntimeSettings runtime = Inline();
    detector_.Process(MakeFrame(256, 144), 1.0, runtime);
    const auto first = detector_.poseEngine;
    runtime.numOfPlayers = 2;
    detector_.Process(MakeFrame(256, 144), 1.1, runtime);
    ASSERT_NE(detector_.poseEngine, first);
    EXPECT_EQ(detector_.poseEngine->numOfPlayers, 2);
    EXPECT_EQ(engine_.log().Count("Create pose engine because numOfPlayers changes from 1 to 2"), 1);
}

// Covers a frame without area in two states. Without an engine it logs two errors, one for the
// size and one for the engine that could not be made; with an engine it leaves that engine in
// place.
TEST_F(CoreDetectorTest, AZeroAreaFrameSkipsPoseButKeepsTheEngine) {
    const CoreDetectorRuntimeSettings runtime = Inline();
    detector_.Process(cv::Mat(), 1.0, runtime);
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error, "Unexpected frame size during pose engine initialization: 0x0"), 1);
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error, "Pose Engine is not initialized."), 1);

    detector_.Process(MakeFrame(256, 144), 1.1, runtime);
    const auto engine = detector_.poseEngine;
    // cv::Mat takes rows first, so this frame is 144 wide and 0 high. Its ratio would be a
    // division by zero, so it must not count as a ratio change that replaces the engine.
    detector_.Process(cv::Mat(0, 144, CV_8UC4), 1.2, runtime);
    EXPECT_EQ(detector_.poseEngine, engine);
}

// The pose engine is created on demand, so with the switch off the pointer stays null even after a
// valid frame.
TEST_F(CoreDetectorTest, PoseSwitchOffCreatesNothingAndAnnouncesNothing) {
    CoreDetectorRuntimeSettings runtime = Inline();
    runtime.shouldDetectPose = false;
    int announced = 0;
    detector_.capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++announced; });
    detector_.Process(MakeFrame(256, 144), 1.0, runtime);
    EXPECT_EQ(detector_.poseEngine, nullptr);
    EXPECT_EQ(announced, 0);
}

TEST_F(CoreDetectorTest, ForwardsPoseDetectionsAndKeepsTheLatest) {
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    std::vector<std::shared_ptr<PoseDetection>> announced;
    detector_.capturePoseDetection.Add([&](std::shared_ptr<PoseDetection> detection) { announced.push_back(detection); });
    detector_.Process(MakeFrame(256, 144), 1.0, Inline());
    ASSERT_EQ(announced.size(), 1u);
    // This compares pointers: the stored detection is the very object the handlers received, not a
    // copy of it.
    EXPECT_EQ(detector_.latestPoseDetection, announced[0]);
    // The core detector always asks for the frame in the detection.
    EXPECT_NE(announced[0]->frame, nullptr);
}

// A detection started on one engine may finish after a ratio change has put another in its place.
// Its result must still reach the detector's event, so replacing an engine must not cut off the
// old one's callback.
TEST_F(CoreDetectorTest, AReplacedEngineStillDeliversItsDetectionInFlight) {
    // Held detections stay pending until CompleteNext is called, which lets the test choose the
    // moment at which each one finishes.
    factory_.detector->hold = true;
    // Each engine gets a fake of its own, so made[0] belongs to the landscape engine and made[1]
    // to the portrait one, and they can be completed separately.
    factory_.freshPerRequest = true;
    int announced = 0;
    detector_.capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { ++announced; });
    detector_.Process(MakeFrame(256, 144), 1.0, Inline());
    ASSERT_EQ(factory_.made.size(), 1u);
    ASSERT_EQ(factory_.made[0]->heldCount(), 1);
    // The ratio goes from 16:9 to 9:16, so the engine is replaced while the first one still has a
    // detection pending.
    detector_.Process(MakeFrame(144, 256), 1.1, Inline());
    ASSERT_EQ(factory_.made.size(), 2u);
    ASSERT_TRUE(factory_.made[0]->CompleteNext());
    EXPECT_EQ(announced, 1);
    ASSERT_TRUE(factory_.made[1]->CompleteNext());
    EXPECT_EQ(announced, 2);
}

TEST_F(CoreDetectorTest, DetectorsOfThisBuildThatAreMissingAreReportedOnce) {
    CoreDetectorRuntimeSettings runtime = Inline();
    runtime.shouldDetectBall = true;
    runtime.shouldDetectHandPose = true;
    runtime.shouldDetectDerivedRightHandPose = true;
    // The frames are stamped 1.0, 2.0 and 3.0. Three rounds show that creation and the
    // missing-model message are not repeated per frame.
    for (int i = 0; i < 3; ++i) detector_.Process(MakeFrame(256, 144), 1.0 + i, runtime);
    // The ball engine is made once; its missing model is logged once and it is not run.
    EXPECT_EQ(engine_.log().Count("create ballEngine"), 1);
    EXPECT_EQ(engine_.log().Count("ball_detector.tflite doesn't exist"), 1);
    // The engine object stays although its model could not be found, so having a ball engine does
    // not mean that ball detection works. Its list of flows is simply empty.
    EXPECT_TRUE(detector_.HasBallEngine());
    EXPECT_TRUE(detector_.ballEngine->GetBallFlows().empty());
    // The hand engines exist: each is created once, on its first frame.
    EXPECT_EQ(engine_.log().Count("create handPoseEngine"), 2);
    EXPECT_NE(detector_.handPoseEngine, nullptr);
    EXPECT_NE(detector_.derivedHandPoseEngine, nullptr);
    // Pose still runs.
    EXPECT_EQ(factory_.detector->predictions, 3);
}

// There is one fitness engine per player slot, and the creation count tells when they are rebuilt:
// 2 for two slots, still 2 with unchanged settings, 4 after the move changes for both, and 5 once
// a single slot remains.
TEST_F(CoreDetectorTest, FitnessEnginesPerSlotFollowTheMoveTypeAndTheSlotCount) {
    CoreDetectorRuntimeSettings runtime = Inline();
    runtime.shouldDetectFitnessMove = true;
    runtime.fitnessMoveType = FitnessMoveType::Squat;
    runtime.numOfPlayers = 2;
    std::vector<FitnessMoveDetection> counted;
    detector_.captureFitnessMoveDetection.Add([&](const FitnessMoveDetection& detection) { counted.push_back(detection); });
    detector_.Process(MakeFrame(256, 144), 1.0, runtime);
    ASSERT_EQ(detector_.fitnessEngineByPlayerIndex.size(), 2u);
    EXPECT_EQ(engine_.log().Count("create fitnessEngine"), 2);
    // A raw pointer, used only while the settings stay the same. The change to Punch below makes
    // the engines again, so it must not be followed after that.
    FitnessMoveEngine* second = detector_.fitnessEngineByPlayerIndex[1].get();
    EXPECT_EQ(second->playerIndex, 1);
    EXPECT_DOUBLE_EQ(second->curFrameTime, 1.0);
    // A repetition of the second slot reaches the detector's event with its slot.
    second->analyzer.FitnessMoveDetected();
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].playerIndex, 1);
    EXPECT_EQ(counted[0].type, FitnessMoveType::Squat);

    // Same settings: kept. Another move: both made again. One slot: a new list.
    detector_.Process(MakeFrame(256, 144), 1.1, runtime);
    EXPECT_EQ(detector_.fitnessEngineByPlayerIndex[1].get(), second);
    runtime.fitnessMoveType = FitnessMoveType::Punch;
    detector_.Process(MakeFrame(256, 144), 1.2, runtime);
    EXPECT_EQ(engine_.log().Count("create fitnessEngine"), 4);
    EXPECT_EQ(detector_.fitnessEngineByPlayerIndex[0]->targetType, FitnessMoveType::Punch);
    runtime.numOfPlayers = 1;
    detector_.Process(MakeFrame(256, 144), 1.3, runtime);
    EXPECT_EQ(detector_.fitnessEngineByPlayerIndex.size(), 1u);
    EXPECT_EQ(engine_.log().Count("create fitnessEngine"), 5);

    // Debug text: the first slot's events, then the dribble line once its engine exists.
    runtime.shouldDetectDribble = true;
    runtime.shouldRenderDebugFrame = true;
    runtime.shouldRenderDebugText = true;
    runtime.shouldRenderFitnessDebugInfo = true;
    runtime.shouldRenderDribbleDebugInfo = true;
    detector_.Process(MakeFrame(256, 144), 1.4, runtime);
    EXPECT_EQ(engine_.log().Count("create dribbleEngine"), 1);
    ASSERT_NE(detector_.dribbleEngine, nullptr);
    const std::vector<std::string>& lines = detector_.lastDebugLines();
    const auto events = std::find(lines.begin(), lines.end(), "Events");
    ASSERT_NE(events, lines.end());
    ASSERT_NE(events + 1, lines.end());
    // The dribble line comes right after the heading, which also shows that the first slot has no
    // fitness event to list.
    EXPECT_EQ(*(events + 1), "dribble: [0] None");
}

// Points the streaming assets at the repository's assets/ for one test.
class RepositoryAssets {
public:
    // Keeps the earlier value before overwriting it. Without JH_SOURCE_DIR the current directory
    // serves as the repository root.
    RepositoryAssets() {
        const char* root = std::getenv("JH_SOURCE_DIR");
        if (const char* old = std::getenv("JH_ASSETS_DIR")) old_ = old;
        setenv("JH_ASSETS_DIR", (std::string(root ? root : ".") + "/assets").c_str(), 1);
    }
    // Puts the environment back for the tests that follow. An empty old_ stands for a variable
    // that was not set, so it is removed instead of being set to nothing.
    ~RepositoryAssets() {
        if (old_.empty()) unsetenv("JH_ASSETS_DIR");
        else setenv("JH_ASSETS_DIR", old_.c_str(), 1);
    }
    // Looks under JH_SOURCE_DIR and not JH_ASSETS_DIR, so it can be asked before any object of
    // this class has changed the environment.
    static bool Has(const std::string& file) {
        const char* root = std::getenv("JH_SOURCE_DIR");
        return std::filesystem::exists(std::string(root ? root : ".") + "/assets/mlModels/" + file);
    }

private:
    std::string old_;
};

// Runs the real hand models on a photograph while the pose stays fake, since the derived hands
// need a pose to start from. One list collects the names of all three events, so their order
// within a frame can be compared as a whole.
TEST(CoreDetectorHandsTest, HandLandmarksAndDerivedHandsReachTheirEvents) {
    constexpr const char* kHandPhoto = "/usr/share/doc/opencv-doc/opencv4/html/handSrc.jpg";
    if (!RepositoryAssets::Has("palm_detection_192_full.tflite") || !RepositoryAssets::Has("hand_landmark_224_full.tflite"))
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "hand models are not in assets/mlModels (scripts/fetch-models)");
    if (!std::filesystem::exists(kHandPhoto))
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", kHandPhoto << " is missing (Debian package opencv-doc)");
    engine::testing::TestEngine engine;
    // Declared before the detector, so the assets path is set when the first frame creates the
    // hand engines and is restored only after the detector is gone.
    RepositoryAssets assets;
    FakePoseDetectorFactory factory;
    factory.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    CoreDetectorSettings settings = Settings();
    settings.handDetectionConfig = std::make_shared<HandDetectionConfig>();
    settings.handDetectionConfig->processorType = ProcessorType::CPU;
    CoreDetector detector(settings);
    std::vector<std::string> order;
    std::vector<HandPoseDetection> hands;
    std::vector<int> derivedIndexes;
    detector.captureHandPoseDetection.Add([&](const HandPoseDetection& d) {
        hands.push_back(d);
        order.push_back("hands");
    });
    detector.captureDerivedHandPoseDetection.Add([&](const DerivedHandPoseDetection& d) {
        derivedIndexes.push_back(d.handIndex);
        order.push_back("derived");
    });
    detector.capturePoseDetection.Add([&](std::shared_ptr<PoseDetection>) { order.push_back("pose"); });

    // The photograph at 192 x 144, padded on the right to a 16:9 process frame.
    const cv::Mat bgr = cv::imread(kHandPhoto);
    cv::Mat resized, padded, frame;
    cv::resize(bgr, resized, {192, 144}, 0, 0, cv::INTER_AREA);
    // The four border widths are top, bottom, left and right, so 192 + 64 = 256 columns. Padding
    // only on the right leaves the photograph's pixel coordinates unchanged.
    cv::copyMakeBorder(resized, padded, 0, 0, 0, 64, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    // imread yields BGR, while the process frames are RGBA.
    cv::cvtColor(padded, frame, cv::COLOR_BGR2RGBA);
    CoreDetectorRuntimeSettings runtime = Inline();
    runtime.shouldDetectHandPose = true;
    runtime.shouldDetectDerivedRightHandPose = true;
    runtime.shouldRenderDebugFrame = true;
    runtime.shouldRenderHandPoseDebugInfo = true;
    runtime.shouldRenderDebugText = true;
    // The derived engine is made in the first frame and runs from the second frame's pose on,
    // before the pose is raised.
    detector.Process(frame, 1.0, runtime);
    EXPECT_EQ(order, (std::vector<std::string>{"pose", "hands"}));
    order.clear();
    const CoreDetectorFrameResult result = detector.Process(frame, 1.1, runtime);
    EXPECT_EQ(order, (std::vector<std::string>{"derived", "pose", "hands"}));
    EXPECT_EQ(derivedIndexes, std::vector<int>{1});
    runtime.shouldDetectDerivedLeftHandPose = true;
    detector.Process(frame, 1.2, runtime);
    // The third frame adds 0 and then 1 to the earlier {1}: with both sides on, hand index 0 is
    // announced before hand index 1.
    EXPECT_EQ(derivedIndexes, (std::vector<int>{1, 0, 1}));

    ASSERT_EQ(hands.size(), 3u);
    ASSERT_EQ(hands[0].hands.size(), 1u);
    EXPECT_EQ(hands[0].frameSize, glm::vec2(256, 144));
    // The landmarks are drawn on the debug frame (the pinky, drawn last, in yellow2) and the
    // lines listed.
    const HandPose& hand = hands[1].hands.at(0);
    const cv::Point pinkyTip(hand.nodes[20]->x, hand.nodes[20]->y);
    EXPECT_EQ(cv::Scalar(result.outputFrame.at<cv::Vec4b>(pinkyTip)), Colors::yellow2Color);
    const auto& lines = detector.lastDebugLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hp mdl: hand_landmark_224_full"), lines.end());
}

// Leaves a fixed colour at pixel (0, 0), so the test can recognise in the output that a
// sub-detector drew on the debug frame, and counts its calls.
class MarkingSubDetector : public CvDetector {
public:
    int draws = 0;
    void DrawOnDebugFrame(cv::Mat& frame) override {
        ++draws;
        frame.at<cv::Vec4b>(0, 0) = cv::Vec4b(1, 2, 3, 255);
    }
};

TEST_F(CoreDetectorTest, DebugFrameIsDrawnOnlyWhenAskedAndCountsFrames) {
    RuntimeStatusBar bar;
    RuntimeStatusBar::instance = &bar;
    factory_.detector->posesFor = [](int) { return std::vector{MakeStandingPose(128, 40, 1.5)}; };
    MarkingSubDetector sub;
    CoreDetectorRuntimeSettings runtime = Inline();
    runtime.subDetectors = {&sub};
    const cv::Mat frame = MakeFrame(256, 144);

    // Without the debug switch the returned frame is empty and the sub-detector is not asked to
    // draw, though the frame is still processed.
    EXPECT_TRUE(detector_.Process(frame, 1.0, runtime).outputFrame.empty());
    EXPECT_EQ(sub.draws, 0);

    runtime.shouldRenderDebugFrame = true;
    runtime.shouldRenderDebugText = true;
    runtime.shouldRenderBasicDebugInfo = true;
    const CoreDetectorFrameResult result = detector_.Process(frame, 1.5, runtime);
    ASSERT_EQ(result.outputFrame.size(), frame.size());
    EXPECT_EQ(sub.draws, 1);
    EXPECT_EQ(result.outputFrame.at<cv::Vec4b>(0, 0), cv::Vec4b(1, 2, 3, 255));
    // The L1 norm adds up the absolute differences of all pixels: above 0 means something was
    // drawn, and exactly 0, as below, means that the two images are equal.
    EXPECT_GT(cv::norm(result.outputFrame, frame, cv::NORM_L1), 0);
    // The input frame itself is never drawn on.
    EXPECT_EQ(cv::norm(frame, MakeFrame(256, 144), cv::NORM_L1), 0);
    const auto& lines = detector_.lastDebugLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "time: 1.500");
    EXPECT_EQ(lines[1], "process res: 256x144");
    EXPECT_EQ(lines[2], "pose res: 256x144");
    // Both Process calls count, including the first one, which produced no debug frame.
    EXPECT_EQ(bar.detectionCount, 2);
    // The bar is a local object, so the static pointer must not outlive this test.
    RuntimeStatusBar::instance = nullptr;
}

}  // namespace
}  // namespace Lumo

namespace Lumo {
namespace {

// Palm detection works with the pose switched off. Two frames give two events but a single engine
// creation.
TEST_F(CoreDetectorTest, PalmDetectionsAreForwarded) {
    const char* source = std::getenv("JH_SOURCE_DIR");
    // Here an unset JH_SOURCE_DIR also leads to the skip, unlike RepositoryAssets::Has, which
    // falls back to the current directory.
    if (!source || !std::filesystem::exists(std::string(source) + "/assets/mlModels/palm_detection_192_full.tflite"))
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "palm_detection_192_full.tflite is not in assets/mlModels (scripts/fetch-models)");
    CoreDetectorRuntimeSettings runtime = Inline();
    runtime.shouldDetectPose = false;
    runtime.shouldDetectPalms = true;
    int palms = 0;
    detector_.capturePalmDetection.Add([&](const PalmDetection&) { ++palms; });
    detector_.Process(MakeFrame(256, 144), 1.0, runtime);
    detector_.Process(MakeFrame(256, 144), 1.1, runtime);
    ASSERT_NE(detector_.palmEngine, nullptr);
    EXPECT_EQ(engine_.log().Count("create palmEngine"), 1);
    EXPECT_EQ(palms, 2);
}

}  // namespace
}  // namespace Lumo
