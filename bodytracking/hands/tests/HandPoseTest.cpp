/*
 * Tests the parts of hand tracking that work without a network: the geometry of a pose, finger
 * states and their recognition over time, decoding of raw landmark outputs, cutting and turning of
 * hand regions, and drawing. Inputs are small and made by hand, so each expected value follows
 * from a short calculation. The decoding tests take a detector that has loaded no model, fill its
 * output buffers directly and call DecodeLandmark, which is the step that follows a network run.
 * The region tests call static functions of the engine, so they need no engine object.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/hands/HandPose.h"
#include "bodytracking/hands/HandPoseDetectionEngine.h"
#include "bodytracking/hands/HandPoseDrawingUtils.h"
#include "bodytracking/hands/HandState.h"
#include "bodytracking/hands/HandStateRecognizer.h"
#include "bodytracking/hands/MediaPipeHandLandmarkDetector.h"
#include "bodytracking/records/Colors.h"
#include "engine/testing/TestEngine.h"

using namespace Lumo;

namespace {

// Node k at pixel (10 k, 100 + 3 k), z = k / 2; metric node k at (k, -k, 2k) centimetres.
HandPose NumberedPose(bool withMetric) {
    HandPose pose;
    for (int k = 0; k < HandPoseConfig::nodeNumber; ++k) {
        pose.nodes[k]->x = 10 * k;
        pose.nodes[k]->y = 100 + 3 * k;
        pose.nodes[k]->z = k * 0.5f;
        pose.nodes[k]->isDetected = true;
        // A new pose already has its pixel nodes, but its metric nodes are null until someone
        // creates them.
        if (withMetric) {
            pose.metricScaleNodes[k] = std::make_shared<MetricScalePoseNode>();
            pose.metricScaleNodes[k]->x = static_cast<float>(k);
            pose.metricScaleNodes[k]->y = static_cast<float>(-k);
            pose.metricScaleNodes[k]->z = static_cast<float>(2 * k);
        }
    }
    return pose;
}

// A detector without a model, for decoding alone: input 224 x 224.
MediaPipeHandLandmarkDetector HandPoseModellessDetector(MediaPipeHandLandmarkDetector::Dimension dim) {
    // The constructor looks for its model under this path, finds none and leaves the detector
    // without a network instead of throwing. The variable is needed only during construction and
    // is removed right after it.
    setenv("JH_ASSETS_DIR", "/nonexistent-assets", 1);
    MediaPipeHandLandmarkDetector detector(HandPoseModel::hand_landmark_224_full, ProcessorType::CPU);
    unsetenv("JH_ASSETS_DIR");
    // These fields would normally be set from the loaded model. DecodeLandmark scales by
    // mlInputSize and reads output0 with two or three values for each node according to dim, so
    // the size and layout must agree.
    detector.mlInputSize = {224, 224};
    detector.dim = dim;
    const int per = dim == MediaPipeHandLandmarkDetector::Dimension::Three ? 3 : 2;
    detector.output0.assign(static_cast<std::size_t>(21 * per), 0.0f);
    // Filled for both dimensions, so that the two-dimensional test can show that the metric output
    // is ignored there.
    detector.output3.assign(63, 0.0f);
    return detector;
}

}  // namespace

// Each getter gives the later node minus the earlier one. The first flag of the digit getters
// chooses between the finger's tip and its next joint, the last flag between metric and pixel
// nodes.
TEST(HandPoseTest, FingerAndPalmVectorsJoinTheirNodes) {
    const HandPose pose = NumberedPose(true);
    struct Case {
        const char* name;
        glm::vec3 pixels;
        glm::vec3 metric;
        int a, b;
    };
    const Case cases[] = {
        {"thumb palm", pose.GetThumbPalmVector(false), pose.GetThumbPalmVector(true), 0, 1},
        {"thumb tip", pose.GetThumbDigitVector(true, false), pose.GetThumbDigitVector(true, true), 2, 4},
        {"thumb ip", pose.GetThumbDigitVector(false, false), pose.GetThumbDigitVector(false, true), 2, 3},
        {"index tip", pose.GetIndexFingerDigitVector(true, false), pose.GetIndexFingerDigitVector(true, true), 5, 8},
        {"index pip", pose.GetIndexFingerDigitVector(false, false), pose.GetIndexFingerDigitVector(false, true), 5, 6},
        {"middle palm", pose.GetMiddleFingerPalmVector(false), pose.GetMiddleFingerPalmVector(true), 0, 9},
        {"middle tip", pose.GetMiddleFingerDigitVector(true, false), pose.GetMiddleFingerDigitVector(true, true), 9, 12},
        {"middle pip", pose.GetMiddleFingerDigitVector(false, false), pose.GetMiddleFingerDigitVector(false, true), 9, 10},
        {"ring tip", pose.GetRingFingerDigitVector(true, false), pose.GetRingFingerDigitVector(true, true), 13, 16},
        {"ring pip", pose.GetRingFingerDigitVector(false, false), pose.GetRingFingerDigitVector(false, true), 13, 14},
        {"pinky tip", pose.GetPinkyDigitVector(true, false), pose.GetPinkyDigitVector(true, true), 17, 20},
        {"pinky pip", pose.GetPinkyDigitVector(false, false), pose.GetPinkyDigitVector(false, true), 17, 18},
    };
    for (const Case& c : cases) {
        // Coordinates grow evenly with the node number, so a vector depends only on how far apart
        // its nodes are. For the thumb tip, nodes 2 and 4, d = 2 gives (20, 6, 1) in pixels and
        // (2, -2, 4) in centimetres.
        const float d = static_cast<float>(c.b - c.a);
        EXPECT_EQ(c.pixels, glm::vec3(10 * d, 3 * d, 0.5f * d)) << c.name;
        EXPECT_EQ(c.metric, glm::vec3(d, -d, 2 * d)) << c.name;
    }
    EXPECT_EQ(pose.GetOrientationVector2D(), glm::vec2(80, 24));  // node 9 - node 1
}

// The centre is the mean of nodes 0, 5 and 17. Pixel x and y are integers and each is divided by 3
// before the sum, while depth and metric values are floats and lose nothing.
TEST(HandPoseTest, CentreTruncatesEachThirdInPixels) {
    HandPose pose = NumberedPose(true);
    // Values below 3 vanish entirely in an integer third. For y, 5, 7 and 8 become 1, 2 and 2,
    // which add up to 5.
    for (int k : {0, 5, 17}) pose.nodes[k]->x = 1;
    pose.nodes[0]->y = 5;
    pose.nodes[5]->y = 7;
    pose.nodes[17]->y = 8;
    const glm::vec3 pixels = pose.Center(false);
    EXPECT_EQ(pixels.x, 0.0f);          // 1/3 + 1/3 + 1/3 in integers
    EXPECT_EQ(pixels.y, 1.0f + 2 + 2);  // not 20 / 3
    EXPECT_FLOAT_EQ(pixels.z, (0 + 2.5f + 8.5f) / 3);
    const glm::vec3 metric = pose.Center(true);
    // The metric nodes still have their numbered values, as only pixel nodes were changed above:
    // (0 + 5 + 17) / 3 = 22 / 3.
    EXPECT_FLOAT_EQ(metric.x, 22.0f / 3);
    EXPECT_FLOAT_EQ(metric.y, -22.0f / 3);
    EXPECT_FLOAT_EQ(metric.z, 44.0f / 3);
}

TEST(HandPoseTest, TransformAndOffsetMoveTheChosenNodes) {
    HandPose pose = NumberedPose(true);
    // A 2 x 3 affine matrix that adds 5 to x and -2 to y. Metric node 3 goes from (3, -3) to (8,
    // -5), and pixel node 3 from (30, 109) to (35, 107).
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 5, 0, 1, -2);
    pose.ApplyTransform(shift, true);
    EXPECT_EQ(pose.nodes[3]->x, 30);  // pixel nodes untouched
    EXPECT_FLOAT_EQ(pose.metricScaleNodes[3]->x, 8);
    EXPECT_FLOAT_EQ(pose.metricScaleNodes[3]->y, -5);
    pose.ApplyTransform(shift, false);
    EXPECT_EQ(pose.nodes[3]->x, 35);
    EXPECT_EQ(pose.nodes[3]->y, 107);
    // The offset acts on the pixel nodes as they now are: (35, 107) becomes (0, 108), while the
    // metric node stays where the first transform put it.
    pose.ApplyOffset(-35, 1);
    EXPECT_EQ(pose.nodes[3]->x, 0);
    EXPECT_EQ(pose.nodes[3]->y, 108);
    // A copy shares no node.
    HandPose copy = pose.Clone();
    // Nodes are held through pointers, so copying the pointers alone would let these writes reach
    // the original pose as well.
    copy.nodes[3]->x = 99;
    copy.metricScaleNodes[3]->x = 99;
    EXPECT_EQ(pose.nodes[3]->x, 0);
    EXPECT_FLOAT_EQ(pose.metricScaleNodes[3]->x, 8);
}

// None in a target means that the finger does not matter, so an empty target is met by any hand.
// None in the observed state is no wildcard: it fails a target that asks for Open.
TEST(HandStateTest, OnlyTheFingersOfTheTargetCount) {
    using F = FingerState;
    const HandState indexOpen{F::None, F::Open, F::None, F::None, F::None};
    const HandState fist{F::Closed, F::Closed, F::Closed, F::Closed, F::Closed};
    const HandState pointing{F::Closed, F::Open, F::Closed, F::Closed, F::Closed};
    const HandState open{F::Open, F::Open, F::Open, F::Open, F::Open};
    struct Case {
        HandState state, target;
        bool satisfied;
    };
    const Case cases[] = {
        {pointing, indexOpen, true}, {open, indexOpen, true},      {fist, indexOpen, false},
        {HandState{}, indexOpen, false}, {fist, HandState{}, true}, {pointing, fist, false},
        {fist, fist, true},          {open, pointing, false},      {pointing, pointing, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].state.SatisfiesTarget(cases[i].target), cases[i].satisfied) << "case " << i;
}

// Persistence is given in seconds and frame times in milliseconds. A streak begins with the first
// matching frame, any other frame ends it, and an event is raised once when the streak reaches the
// required length.
TEST(HandStateRecognizerTest, EntryAndExitEachNeedAnUnbrokenStreak) {
    using F = FingerState;
    engine::testing::TestEngine test;
    HandStateRecognizer recognizer;
    recognizer.targetState = {F::None, F::Open, F::None, F::None, F::None};
    recognizer.targetStateEntryPersistence = 0.5;
    recognizer.targetStateExitPersistence = 0.3;
    recognizer.optionalTag = "point";
    // Called after the targets are set and before the first frame is added.
    recognizer.OnStarted();
    std::vector<std::string> events;
    recognizer.onStateEntry.Add([&](const std::string& tag) { events.push_back("entry " + tag); });
    recognizer.onStateExit.Add([&](const std::string& tag) { events.push_back("exit " + tag); });
    const HandState pointing{F::Closed, F::Open, F::Closed, F::Closed, F::Closed};
    const HandState fist{F::Closed, F::Closed, F::Closed, F::Closed, F::Closed};

    // Index open from 1000 ms; a fist at 1400 breaks the streak before 0.5 s.
    recognizer.AddFrameAt(pointing, 1000);
    recognizer.AddFrameAt(pointing, 1400);
    // This frame ends the streak begun at 1000, which had lasted only 400 ms. The next one begins
    // at 1500, so 1999 is 499 ms and still too short, while 2000 is exactly 500 ms and enough: the
    // limit itself counts.
    recognizer.AddFrameAt(fist, 1450);
    recognizer.AddFrameAt(pointing, 1500);
    recognizer.AddFrameAt(pointing, 1999);
    EXPECT_TRUE(events.empty());
    recognizer.AddFrameAt(pointing, 2000);
    ASSERT_EQ(events, std::vector<std::string>{"entry point"});
    recognizer.AddFrameAt(pointing, 3000);  // once only
    EXPECT_EQ(events.size(), 1u);

    // Other states for 0.29 s, interrupted, then 0.3 s unbroken.
    recognizer.AddFrameAt(fist, 3100);
    recognizer.AddFrameAt(fist, 3390);
    // A single matching frame cancels the exit streak of 290 ms. Counting starts again at 3400, so
    // 3699 gives 299 ms and 3700 gives the required 300 ms.
    recognizer.AddFrameAt(pointing, 3395);
    recognizer.AddFrameAt(fist, 3400);
    recognizer.AddFrameAt(fist, 3699);
    EXPECT_EQ(events.size(), 1u);
    recognizer.AddFrameAt(fist, 3700);
    EXPECT_EQ(events, (std::vector<std::string>{"entry point", "exit point"}));
    // The exit has been reported, so staying out of the state raises nothing more.
    recognizer.AddFrameAt(fist, 5000);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(test.log().Contains("point - Entry"));
    EXPECT_TRUE(test.log().Contains("point - Exit"));
}

// Pixel coordinates are scaled from the 224 input to the size passed in, depth is divided by the
// input width only, and metric values are turned from metres into centimetres.
TEST(HandLandmarkDecodeTest, ThreeDimensionalOutputsGivePixelsAndCentimetres) {
    auto detector = HandPoseModellessDetector(MediaPipeHandLandmarkDetector::Dimension::Three);
    for (int k = 0; k < 21; ++k) {
        detector.output0[3 * k] = 112.0f;          // the middle of the 224 input
        detector.output0[3 * k + 1] = 56.0f + k;   // a quarter down, then a pixel per node
        detector.output0[3 * k + 2] = -22.4f;
        detector.output3[3 * k] = 0.01f * k;
        detector.output3[3 * k + 1] = -0.02f;
        detector.output3[3 * k + 2] = 0.005f;
    }
    // output1 is the presence, which becomes the confidence of the pose and of its nodes. output2
    // is the handedness, and 0.9 rounds to 1, the right hand.
    detector.output1[0] = 0.8f;
    detector.output2[0] = 0.9f;
    // Width and height differ on purpose, so that swapped scales would show: x is 112 / 224 x 100
    // = 50 and y is about 112 + 2k.
    const HandPose pose = detector.DecodeLandmark({100, 448});
    EXPECT_FLOAT_EQ(pose.confidence, 0.8f);
    EXPECT_EQ(pose.handedness, Handedness::Right);
    for (int k = 0; k < 21; ++k) {
        EXPECT_TRUE(pose.nodes[k]->isDetected);
        EXPECT_EQ(pose.nodes[k]->x, 50) << k;
        // Written with the same float steps and the same cut to an integer as the result. A
        // product just below a whole number loses a pixel, so a plain 112 + 2k might not match.
        EXPECT_EQ(pose.nodes[k]->y, static_cast<int>((56.0f + k) * (1.0f / 224) * 448)) << k;
        // -22.4 / 224 = -0.1, with no scaling by the region's size, unlike x and y.
        EXPECT_FLOAT_EQ(pose.nodes[k]->z, -0.1f);
        EXPECT_FLOAT_EQ(pose.nodes[k]->confidence, 0.8f);
        ASSERT_TRUE(pose.metricScaleNodes[k]);
        EXPECT_NEAR(pose.metricScaleNodes[k]->x, k, 1e-4);
        EXPECT_FLOAT_EQ(pose.metricScaleNodes[k]->y, -2);
        EXPECT_FLOAT_EQ(pose.metricScaleNodes[k]->z, 0.5f);
        EXPECT_EQ(pose.metricScaleNodes[k]->uniqueId, -1);
    }
}

TEST(HandLandmarkDecodeTest, TwoDimensionalOutputsHaveNoDepthAndNoMetricNodes) {
    auto detector = HandPoseModellessDetector(MediaPipeHandLandmarkDetector::Dimension::Two);
    for (int k = 0; k < 21; ++k) {
        detector.output0[2 * k] = 224.0f;
        detector.output0[2 * k + 1] = 0.0f;
    }
    detector.output1[0] = 3.5f;  // delivered as is, no sigmoid
    const HandPose pose = detector.DecodeLandmark({224, 224});
    EXPECT_FLOAT_EQ(pose.confidence, 3.5f);
    for (int k = 0; k < 21; ++k) {
        // An output at the input's far edge maps to the full width, one past the last pixel
        // column. It is not clamped into the picture.
        EXPECT_EQ(pose.nodes[k]->x, 224);
        EXPECT_EQ(pose.nodes[k]->y, 0);
        EXPECT_EQ(pose.nodes[k]->z, 0.0f);
        // In two dimensions the nodes keep a confidence of 0, although the pose itself carries the
        // presence value.
        EXPECT_EQ(pose.nodes[k]->confidence, 0.0f);
        EXPECT_FALSE(pose.metricScaleNodes[k]);
    }
    EXPECT_FALSE(pose.HasMetricScaleNodes());
}

// Halves go to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both become 2. The result is
// compared as an integer because it is passed on as it is, without being limited to 1.
TEST(HandLandmarkDecodeTest, HandednessRoundsHalvesToEven) {
    auto detector = HandPoseModellessDetector(MediaPipeHandLandmarkDetector::Dimension::Two);
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 0}, {0.51f, 1}, {1.0f, 1}, {1.5f, 2}, {2.5f, 2}};
    for (const auto& [output, expected] : cases) {
        detector.output2[0] = output;
        EXPECT_EQ(static_cast<int>(detector.DecodeLandmark({224, 224}).handedness), expected) << output;
    }
}

// One bad number in any of the four outputs rejects the whole hand. Index 7 is the y of node 2,
// since 7 = 3 x 2 + 1, and index 62 is the last metric value, so the check has to cover the
// buffers to their end.
TEST(HandLandmarkDecodeTest, NonFiniteOutputsAreLoggedAndGiveNoHand) {
    engine::testing::TestEngine test;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int output;
        std::size_t index;
        float value;
    };
    const Case cases[] = {{"landmark NaN", 0, 7, nan}, {"landmark inf", 0, 0, inf}, {"presence NaN", 1, 0, nan},
                          {"handedness NaN", 2, 0, nan}, {"metric NaN", 3, 62, nan}};
    for (const Case& c : cases) {
        auto detector = HandPoseModellessDetector(MediaPipeHandLandmarkDetector::Dimension::Three);
        // The presence is high, so a confidence of 0 in the result can only come from the check on
        // the outputs, not from a weak hand.
        detector.output1[0] = 0.9f;
        std::vector<float>* outputs[] = {&detector.output0, &detector.output1, &detector.output2, &detector.output3};
        (*outputs[c.output])[c.index] = c.value;
        // The log collects messages over all cases, so each case compares with the count before
        // its own decode and expects exactly one more.
        const int before = test.log().Count("Hand landmark outputs are not finite");
        const HandPose pose = detector.DecodeLandmark({224, 224});
        EXPECT_EQ(test.log().Count("Hand landmark outputs are not finite"), before + 1) << c.name;
        EXPECT_EQ(pose.confidence, 0.0f) << c.name;
        EXPECT_FALSE(pose.nodes[0]->isDetected) << c.name;
    }
}

TEST(HandRegionTest, TurningAnglesFollowTheCrossProductSign) {
    struct Case {
        cv::Point2d direction;
        double angle;
    };
    // Angles are in degrees and 0 means pointing up, which is -y in an image. Pointing right gives
    // 90 and left -90. Straight down has no sideways part to give a sign and comes out as -180,
    // and a zero direction gives 0 instead of an undefined angle.
    const Case cases[] = {{{0, -1}, 0}, {{1, 0}, 90}, {{-1, 0}, -90}, {{0, 1}, -180}, {{std::sqrt(0.5), -std::sqrt(0.5)}, 45},
                          {{0, 0}, 0}};
    for (const Case& c : cases) {
        cv::Mat image(8, 8, CV_8UC4, cv::Scalar(0, 0, 0, 255));
        EXPECT_NEAR(HandPoseDetectionEngine::TurnRegion(image, c.direction), c.angle, 1e-9) << c.direction;
    }
}

TEST(HandRegionTest, AHandPointingRightIsTurnedUpAndMappedBack) {
    // A 60 x 60 frame with a marked "fingertip" at (50, 30), right of the centre (30, 30).
    cv::Mat frame(60, 60, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    cv::circle(frame, {50, 30}, 2, cv::Scalar(255, 255, 255, 255), cv::FILLED);
    // A side of 60 around the centre (30, 30) covers the whole frame, so the offset is (0, 0) and
    // only the turn has an effect. The mark 20 right of the centre moves to 20 above it, (30, 10).
    const auto region = HandPoseDetectionEngine::CutRegion(frame, {30, 30}, 60, {1, 0});
    EXPECT_NEAR(region.correctionAngle, 90, 1e-9);
    EXPECT_EQ(region.offset, cv::Point2d(0, 0));
    // The mark points up in the turned region, and the frame itself is untouched.
    EXPECT_GT(region.roi.at<cv::Vec4b>(10, 30)[0], 200);
    EXPECT_LT(region.roi.at<cv::Vec4b>(30, 50)[0], 50);
    EXPECT_GT(frame.at<cv::Vec4b>(30, 50)[0], 200);

    // A landmark found at the top of the turned region maps back onto the mark.
    HandPose pose;
    pose.nodes[8]->x = 30;
    pose.nodes[8]->y = 10;
    // The landmark is turned back about the region's centre, from (30, 10) to (50, 30), and then
    // moved by the offset, whose fractions are expected to be dropped: 7 and 3 are added.
    HandPoseDetectionEngine::MapBack(pose, region.roi.size(), region.correctionAngle, {7.9, 3.2}, false);
    EXPECT_NEAR(pose.nodes[8]->x, 50 + 7, 1);
    EXPECT_NEAR(pose.nodes[8]->y, 30 + 3, 1);
}

TEST(HandRegionTest, PalmRegionsAreWideSquaresAheadOfThePalm) {
    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(90, 90, 90, 255));
    PalmDetection palms;
    PalmInstance up;  // key point 2 straight above key point 5
    up.box = {100, 60, 20, 20};
    up.keypoints[5] = {110, 75};
    up.keypoints[2] = {110, 65};
    PalmInstance right;  // pointing right, at the frame's right edge
    // The box reaches from x = 240 to 280 in a frame 256 wide, so its region lies partly outside.
    right.box = {240, 0, 40, 40};
    right.keypoints[5] = {250, 20};
    right.keypoints[2] = {270, 20};
    palms.palms = {up, right};
    const auto rois = HandPoseDetectionEngine::GetRoisFromPalmDetection(frame, palms);
    ASSERT_EQ(rois.size(), 2u);
    // Centre (110, 70) moved up by 0.33 x 20, side 2.8 x 20 = 56.
    EXPECT_NEAR(rois[0].correctionAngle, 0, 1e-9);
    EXPECT_NEAR(rois[0].offset.x, 110 - 28, 1e-9);
    EXPECT_NEAR(rois[0].offset.y, 70 - 6.6 - 28, 1e-9);
    EXPECT_EQ(rois[0].roi.size(), cv::Size(56, 56));
    // Centre (260, 20) moved right by 13.2, side 112; outside the frame is black.
    EXPECT_NEAR(rois[1].correctionAngle, 90, 1e-9);
    EXPECT_NEAR(rois[1].offset.x, 273.2 - 56, 1e-9);
    // The region keeps its full size beyond the frame's edge, so an offset and one scale are
    // enough to map landmarks back.
    EXPECT_EQ(rois[1].roi.size(), cv::Size(112, 112));
    EXPECT_EQ(rois[1].roi.at<cv::Vec4b>(10, 10), cv::Vec4b(0, 0, 0, 0));
    // The turned point (100, 100) is 44 right of and 44 below the region's centre. Turned back,
    // that is 44 left and 44 below, about (229, 64) in the frame and so grey. The point (10, 10)
    // goes back to about (319, -26), outside the frame.
    EXPECT_EQ(rois[1].roi.at<cv::Vec4b>(100, 100), cv::Vec4b(90, 90, 90, 255));

    // Regions around last hands: bounding box of the nodes, 2 x its longer side.
    HandPoseDetection hands;
    HandPose hand;
    for (int k = 0; k < 21; ++k) {
        hand.nodes[k]->x = 40 + (k % 3) * 10;  // x 40..60
        hand.nodes[k]->y = 100 - k;            // y 80..100
    }
    // Nodes 1 and 9 give the hand's direction. They are moved to the same x, which makes the hand
    // point straight up, and stay within the bounds of the other nodes.
    hand.nodes[1]->x = 50;
    hand.nodes[1]->y = 100;
    hand.nodes[9]->x = 50;
    hand.nodes[9]->y = 80;  // pointing up
    hands.hands = {hand};
    const auto fromHands = HandPoseDetectionEngine::GetRoisFromHandPoseDetection(frame, hands);
    ASSERT_EQ(fromHands.size(), 1u);
    // The bounding box of whole pixels counts both end points, so it is 21 wide and 21 high, not
    // 20. That makes the region 42 wide, and its top lies at 80 + 10.5 - 2.1 - 21 = 67.4.
    const cv::Rect bounds = cv::boundingRect(std::vector<cv::Point>{{40, 80}, {60, 100}});
    const double a = std::max(bounds.width, bounds.height);
    EXPECT_NEAR(fromHands[0].correctionAngle, 0, 1e-9);
    EXPECT_NEAR(fromHands[0].offset.y, bounds.y + bounds.height / 2.0 - a * 0.1 - a, 1e-9);
    EXPECT_EQ(fromHands[0].roi.cols, static_cast<int>(2 * a));
}

// A palm without size is not left out of the list. It gives an entry with an empty image, so the
// regions stay in step with the palms, and a log line tells of it.
TEST(HandRegionTest, AZeroSizedPalmGivesAnEmptyRegionAndALog) {
    engine::testing::TestEngine test;
    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(90, 90, 90, 255));
    PalmDetection palms;
    PalmInstance flat;
    flat.box = {10, 10, 0, 0};
    palms.palms = {flat};
    const auto rois = HandPoseDetectionEngine::GetRoisFromPalmDetection(frame, palms);
    ASSERT_EQ(rois.size(), 1u);
    EXPECT_TRUE(rois[0].roi.empty());
    EXPECT_TRUE(test.log().Contains("Invalid roi"));
}

// The nodes are placed so that the middle of each limb is a pixel no other limb covers: (5, 15)
// for 0 to 1, (15, 5) for 0 to 5 and (15, 15) for 0 to 17.
TEST(HandPoseDrawingTest, LimbsTakeTheColourOfTheirOuterNode) {
    HandPose pose;
    pose.nodes[0]->x = 5, pose.nodes[0]->y = 5, pose.nodes[0]->isDetected = true;
    pose.nodes[1]->x = 5, pose.nodes[1]->y = 25, pose.nodes[1]->isDetected = true;
    pose.nodes[5]->x = 25, pose.nodes[5]->y = 5, pose.nodes[5]->isDetected = true;
    pose.nodes[17]->x = 25, pose.nodes[17]->y = 25;  // not detected: (0, 17) is not drawn
    cv::Mat image(30, 30, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    HandPoseDrawingUtils::DrawPose(image, pose, 0, std::nullopt, 1);
    // Takes x before y and swaps them for at, which expects the row first.
    const auto at = [&](int x, int y) { return cv::Scalar(image.at<cv::Vec4b>(y, x)); };
    EXPECT_EQ(at(5, 15), Colors::green2Color);  // (0, 1): thumb
    EXPECT_EQ(at(15, 5), Colors::blue2Color);   // (0, 5): index
    EXPECT_EQ(at(15, 15), cv::Scalar(0, 0, 0, 255));
    // A given colour replaces the colours chosen by finger, and the limb is drawn over the earlier
    // one in the same image.
    HandPoseDrawingUtils::DrawPose(image, pose, 0, Colors::red2Color, 1);
    EXPECT_EQ(at(5, 15), Colors::red2Color);
}
