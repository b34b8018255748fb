/*
 * Checks the measurements derived from a pose's nodes: pixels per inch, the head, hand, shoe and
 * body boxes, the left/right flip and the colour signature. The tests place nodes by hand, run
 * PoseUtils on them and compare with values worked out from the coordinates. Where boxes are sized
 * in inches, the expectation reads the scale back from the populated pose, so node flags have to
 * be set before PopulatePose runs.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/records/PoseConfig.h"

using namespace Lumo;

namespace {

// Marks the node as detected along with its position; nodes a test never sets stay undetected,
// which is how missing body parts are expressed here.
void PoseMeasurementsSet(Pose& pose, int index, int x, int y) {
    pose.nodes[index]->x = x;
    pose.nodes[index]->y = y;
    pose.nodes[index]->isDetected = true;
}

// A front-facing person (its left side at larger x) with every body node.
Pose FullBody() {
    Pose pose;
    PoseMeasurementsSet(pose, Pose::kNoseNodeIndex, 100, 40);
    PoseMeasurementsSet(pose, Pose::kChestNodeIndex, 100, 60);
    PoseMeasurementsSet(pose, Pose::kRightShoulderNodeIndex, 87, 60);
    PoseMeasurementsSet(pose, Pose::kRightElbowNodeIndex, 87, 82);
    PoseMeasurementsSet(pose, Pose::kRightWristNodeIndex, 87, 102);
    PoseMeasurementsSet(pose, Pose::kLeftShoulderNodeIndex, 113, 60);
    PoseMeasurementsSet(pose, Pose::kLeftElbowNodeIndex, 113, 82);
    PoseMeasurementsSet(pose, Pose::kLeftWristNodeIndex, 113, 102);
    PoseMeasurementsSet(pose, Pose::kRightHipNodeIndex, 94, 100);
    PoseMeasurementsSet(pose, Pose::kRightKneeNodeIndex, 94, 132);
    PoseMeasurementsSet(pose, Pose::kRightAnkleNodeIndex, 94, 162);
    PoseMeasurementsSet(pose, Pose::kLeftHipNodeIndex, 106, 100);
    PoseMeasurementsSet(pose, Pose::kLeftKneeNodeIndex, 106, 132);
    PoseMeasurementsSet(pose, Pose::kLeftAnkleNodeIndex, 106, 162);
    return pose;
}

}  // namespace

TEST(PoseMeasurementsTest, PixelsPerInchAveragesTheFourthToSixthLargestLimbValues) {
    Pose pose = FullBody();
    std::vector<double> values = PoseUtils::PixelsPerInchValuesOfLimbs(pose, PoseUtils::limbIndexesForPixelsPerInchComputation);
    ASSERT_EQ(values.size(), 13u);
    std::sort(values.begin(), values.end(), std::greater<>());
    // After the descending sort, indexes 3 to 5 are the fourth to sixth largest values, so the
    // three largest cannot pull the scale up.
    EXPECT_NEAR(PoseUtils::ComputePixelsPerInch(pose), (values[3] + values[4] + values[5]) / 3, 1e-6);
    EXPECT_NEAR(PoseUtils::ComputePixelsPerInchForCore(pose), 2.0, 1e-6);  // 13 px over 6.5 in
    // Four values average the second largest.
    Pose four;
    // The coordinates are chosen so each limb gives a different value: 13 px over 6.5 in is 2.0,
    // 26 px is 4.0, a 33 px upper arm is 3.0 and a 10 px forearm 1.0. Sorted they are 4, 3, 2, 1,
    // and the result is the second, 3.0.
    PoseMeasurementsSet(four, 1, 0, 0);
    PoseMeasurementsSet(four, 2, 13, 0);   // 2.0
    PoseMeasurementsSet(four, 5, -26, 0);  // 4.0
    PoseMeasurementsSet(four, 3, 13, 33);  // 3.0
    PoseMeasurementsSet(four, 4, 13, 43);  // 1.0
    EXPECT_NEAR(PoseUtils::ComputePixelsPerInch(four), 3.0, 1e-6);
}

TEST(PoseMeasurementsTest, SingleLimbGivesNoScaleAndForearmSizedHandBox) {
    Pose pose;
    PoseMeasurementsSet(pose, Pose::kLeftElbowNodeIndex, 100, 50);
    PoseMeasurementsSet(pose, Pose::kLeftWristNodeIndex, 100, 80);  // 30 px forearm
    // Nose and ankle are present, so the absent head and shoe boxes below come from the zero scale
    // and not from missing nodes.
    PoseMeasurementsSet(pose, Pose::kNoseNodeIndex, 100, 10);
    PoseMeasurementsSet(pose, Pose::kLeftAnkleNodeIndex, 100, 140);
    PoseUtils::PopulatePose(pose);
    EXPECT_TRUE(pose.populated);
    EXPECT_EQ(pose.pixelsPerInch, 0);
    EXPECT_FALSE(pose.headBox);
    EXPECT_FALSE((*pose.shoeBoxes)[0]);
    ASSERT_TRUE(pose.LeftHandBox());
    EXPECT_FALSE(pose.RightHandBox());
    const cv::Rect2d& hand = *pose.LeftHandBox();
    // With no scale the box side is two thirds of the forearm, 30 * 2 / 3 = 20. Its centre lies a
    // third of the forearm beyond the wrist, 80 + 10 = 90.
    EXPECT_NEAR(hand.width, 20, 1e-9);
    EXPECT_NEAR(hand.x + hand.width / 2, 100, 1e-9);
    EXPECT_NEAR(hand.y + hand.height / 2, 90, 1e-9);
    EXPECT_EQ((*pose.forearmLimbs)[0].pt1, cv::Point2d(100, 50));
    EXPECT_EQ((*pose.forearmLimbs)[0].pt2, cv::Point2d(100, 80));
}

TEST(PoseMeasurementsTest, ShouldersWithoutChestGiveNoCoreScale) {
    Pose pose;
    PoseMeasurementsSet(pose, Pose::kRightShoulderNodeIndex, 80, 50);
    PoseMeasurementsSet(pose, Pose::kLeftShoulderNodeIndex, 120, 50);
    // The shoulders are 40 px apart, yet the core scale needs the chest and reports 0 without it.
    EXPECT_EQ(PoseUtils::ComputePixelsPerInchForCore(pose), 0);
}

TEST(PoseMeasurementsTest, BoxesOfAFullBody) {
    Pose pose = FullBody();
    PoseUtils::PopulatePose(pose);
    const double ppi = pose.pixelsPerInch;
    ASSERT_GT(ppi, 0);
    // Spans the outermost nodes: x from 87 to 113 (shoulders) and y from 40 (nose) to 162
    // (ankles).
    EXPECT_EQ(*pose.rawBox, cv::Rect2d(87, 40, 26, 122));
    EXPECT_EQ(*pose.headBox, cv::Rect2d(100 - 4 * ppi, 40 - 6 * ppi, 8 * ppi, 10 * ppi));
    EXPECT_EQ(*(*pose.shoeBoxes)[Pose::kLeftIndex], cv::Rect2d(106 - 3 * ppi, 162, 6 * ppi, 5 * ppi));
    ASSERT_TRUE(pose.bodyBox);
    EXPECT_EQ(pose.bodyBox->size(), 5u);
    EXPECT_EQ(pose.bodyBox->front(), cv::Point2d(87, 60));
    // The extended box holds the raw box grown by 3 inches, the head and both shoes.
    const cv::Rect2d& ext = *pose.extBox;
    // Which term wins depends on the side. At 2 px per inch the left edge is 87 - 6 = 81 from the
    // grown raw box, while the top is 40 - 12 = 28 from the head and the bottom 162 + 10 = 172
    // from the shoes.
    EXPECT_NEAR(ext.x, std::min(87 - 3 * ppi, 100 - 4 * ppi), 1e-9);
    EXPECT_NEAR(ext.y, std::min(40 - 3 * ppi, 40 - 6 * ppi), 1e-9);
    EXPECT_NEAR(ext.y + ext.height, std::max(162 + 3 * ppi, 162 + 5 * ppi), 1e-9);
    // Nose and ankles were all detected, so there is nothing to estimate and both boxes agree.
    EXPECT_EQ(*pose.estBox, ext);
    const double side = 7.5 * ppi;
    EXPECT_NEAR(pose.RightHandBox()->width, side, 1e-9);
    // The centre lies at 4/3 of the way from elbow to wrist: 82 + 20 * 4 / 3 = 108.67.
    EXPECT_NEAR(pose.RightHandBox()->y + side / 2, 82 + 20 * 4.0 / 3, 1e-9);
}

TEST(PoseMeasurementsTest, EstimatedBoxGuessesHeadAndFeet) {
    Pose pose = FullBody();
    pose.Nose().isDetected = false;
    pose.LeftAnkle().isDetected = false;
    pose.RightAnkle().isDetected = false;
    PoseUtils::PopulatePose(pose);
    const double ppi = pose.pixelsPerInch;
    const cv::Rect2d raw = *pose.rawBox;
    // Without nose and ankles the box runs from the shoulders at 60 to the knees at 132.
    EXPECT_EQ(raw, cv::Rect2d(87, 60, 26, 72));
    const cv::Rect2d& ext = *pose.extBox;
    EXPECT_NEAR(ext.x, raw.x - 3 * ppi, 1e-9);
    EXPECT_NEAR(ext.y, raw.y - 3 * ppi, 1e-9);
    EXPECT_NEAR(ext.height, raw.height + 6 * ppi, 1e-9);
    const cv::Rect2d& est = *pose.estBox;
    // The guesses start from nodes that are still there: 11 inches above the chest at y 60 and 33
    // inches below the hips at y 100. At 2 px per inch that gives 38 to 166.
    EXPECT_NEAR(est.y, 60 - 11 * ppi, 1e-9);
    EXPECT_NEAR(est.y + est.height, 100 + 33 * ppi, 1e-9);
    // Without the hip centre the feet are guessed 56 inches below the chest.
    pose.LeftHip().isDetected = false;
    // Clearing one hip is enough to lose the centre. ComputeExtBox is called directly, without
    // populating the pose again, so the scale read earlier still applies.
    EXPECT_NEAR(PoseUtils::ComputeExtBox(pose, true)->br().y, 60 + 56 * ppi, 1e-9);
}

TEST(PoseMeasurementsTest, FrontFacingFlipSwapsWholeLimbGroupsSeparately) {
    Pose pose = FullBody();
    // Arms mirrored (left shoulder at smaller x), legs correct.
    std::swap(pose.nodes[2], pose.nodes[5]);
    std::swap(pose.nodes[3], pose.nodes[6]);
    std::swap(pose.nodes[4], pose.nodes[7]);
    // Taken after the swaps, so these are the node objects now sitting in the left slots. The
    // later comparisons check object identity: the arm node must move to slot 4 while the hip
    // stays in slot 11.
    const auto leftWrist = pose.nodes[7];
    const auto leftHip = pose.nodes[11];
    EXPECT_TRUE(PoseUtils::IsLeftRightFlipped(pose, 5, 2));
    PoseUtils::PerformAutoFlipAsFrontFacingPose(pose);
    EXPECT_EQ(pose.nodes[4], leftWrist);
    EXPECT_EQ(pose.nodes[11], leftHip);
    EXPECT_FALSE(PoseUtils::IsLeftRightFlipped(pose, 5, 2));
    // Slot 14 was never set; an undetected node is reported as (-1, -1).
    EXPECT_EQ(PoseUtils::Node2PosPoint(*pose.nodes[14]), cv::Point2d(-1, -1));
}

TEST(PoseMeasurementsTest, ColourSignatureSamplesTheTorsoAndClampsAtTheBorder) {
    cv::Mat frame(20, 20, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // The two halves differ in all three colour channels, so each sampled value tells which half
    // it came from.
    frame(cv::Rect(0, 0, 20, 10)).setTo(cv::Scalar(200, 10, 20, 255));
    frame(cv::Rect(0, 10, 20, 10)).setTo(cv::Scalar(5, 150, 60, 255));
    Pose pose;
    PoseMeasurementsSet(pose, Pose::kChestNodeIndex, 25, -3);      // outside: clamped to (19, 0)
    PoseMeasurementsSet(pose, Pose::kLeftHipNodeIndex, 10, 19);
    PoseUtils::PopulateVisualFeatureForPose(pose, frame);
    const auto& data = pose.visualFeature->data;
    // The signature holds 13 samples of three channels, 39 bytes, so sample s starts at 3 * s.
    // Index 38 is the third channel of sample 12.
    EXPECT_EQ(data[0], 5);     // left hip, lower half
    EXPECT_EQ(data[18], 200);  // sample 6 is the chest, upper half
    EXPECT_EQ(data[38], 20);   // the missing right hip is the chest
    Pose noChest;
    PoseUtils::PopulateVisualFeatureForPose(noChest, frame);
    EXPECT_EQ(noChest.visualFeature->data, std::vector<std::uint8_t>(39, 0));
}
