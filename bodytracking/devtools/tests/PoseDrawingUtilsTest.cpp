/*
 * Draws onto small in-memory images and probes single pixels for the expected colour. The probes
 * sit where one drawing rule decides the result, such as the middle of a limb or the centre of an
 * outlined circle. Matrix access takes the row first, so at(10, 25) is y = 10, x = 25.
 */
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/devtools/DrawingUtils.h"
#include "bodytracking/devtools/PoseDrawingUtils.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/Colors.h"

using namespace Lumo;

namespace {

// Equal to the fill of the test images, so a match means nothing was drawn at that pixel.
const cv::Vec4b kBlack(0, 0, 0, 255);

cv::Vec4b Pixel(const cv::Scalar& s) {
    return cv::Vec4b(static_cast<uchar>(s[0]), static_cast<uchar>(s[1]), static_cast<uchar>(s[2]), static_cast<uchar>(s[3]));
}

// Writes through the node pointers, so a default Pose must already hold its nodes.
void Set(Pose& pose, int index, int x, int y, bool detected = true) {
    pose.nodes[index]->x = x;
    pose.nodes[index]->y = y;
    pose.nodes[index]->isDetected = detected;
}

}  // namespace

TEST(PoseDrawingUtilsTest, OnlyLimbsWithBothNodesAreDrawnInTheColourOfNodeB) {
    cv::Mat image(60, 60, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    Pose pose;
    Set(pose, Pose::kChestNodeIndex, 10, 10);
    Set(pose, Pose::kRightShoulderNodeIndex, 40, 10);     // limb 0: chest to right shoulder
    Set(pose, Pose::kLeftShoulderNodeIndex, 10, 50, false);  // limb 1 has an undetected end
    Set(pose, Pose::kRightElbowNodeIndex, 55, 55, true);   // limb 2 from the shoulder: drawn
    Set(pose, Pose::kLeftElbowNodeIndex, 50, 30);          // limb 4 needs the left shoulder: not drawn
    PoseDrawingUtils::DrawPose(image, pose, 2, std::nullopt, 1, false);
    // Halfway along the limb from x = 10 to x = 40, clear of the node circles of radius 2. The
    // shoulder is the limb's node B, hence colour 2.
    EXPECT_EQ(image.at<cv::Vec4b>(10, 25), Pixel(PoseDrawingUtils::poseColors[2]));
    // The middle of the limb to the left shoulder, which is left out because that end is
    // undetected.
    EXPECT_EQ(image.at<cv::Vec4b>(30, 10), kBlack);
    EXPECT_EQ(image.at<cv::Vec4b>(30, 50), kBlack);  // a detected node without a drawn limb
    // With a custom colour every limb uses it.
    PoseDrawingUtils::DrawPose(image, pose, 0, Colors::redColor, 1, false);
    // The same pixel as before, now painted over by the second call.
    EXPECT_EQ(image.at<cv::Vec4b>(10, 25), Pixel(Colors::redColor));
}

TEST(PoseDrawingUtilsTest, SignatureSquaresBoxesAndText) {
    cv::Mat image(80, 200, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    Pose pose;
    Set(pose, Pose::kChestNodeIndex, 5, 5);
    // The largest value is 38 * 6 = 228, so all 39 fit in a byte and each triple is distinct.
    for (int i = 0; i < 39; ++i) pose.visualFeature->data[i] = static_cast<std::uint8_t>(i * 6);
    PoseDrawingUtils::DrawPose(image, pose, 0, std::nullopt, 1, true);
    // Sample 4 reads entries 12 to 14, which are 72, 78 and 84. Its square spans x = 45 to 55 and
    // y = 5 to 15, so the probe is at its centre.
    EXPECT_EQ(image.at<cv::Vec4b>(10, 5 + 10 * 4 + 5), cv::Vec4b(72, 78, 84, 255));  // sample 4

    (*pose.shoeBoxes)[0] = std::make_shared<cv::Rect2d>(150.7, 50.2, 20, 10);
    PoseDrawingUtils::DrawPoseShoes(image, pose, 1);
    // On the top edge of the box, whose y of 50.2 becomes row 50.
    EXPECT_EQ(image.at<cv::Vec4b>(50, 160), Pixel(Colors::orangeColor));
    (*pose.handBoxes)[1] = std::make_shared<cv::Rect2d>(100, 40, 20, 20);
    PoseDrawingUtils::DrawPoseHands(image, pose, 1);
    // The box has its centre at (110, 50) and a radius of 10, so x = 120 lies on the circle.
    EXPECT_EQ(image.at<cv::Vec4b>(50, 120), Pixel(Colors::whiteColor));
    // The centre stays black because the hand circle is an outline.
    EXPECT_EQ(image.at<cv::Vec4b>(50, 110), kBlack);

    cv::Mat text(40, 120, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    DrawingUtils::PutTextWithBackground(text, "AB", {5, 30}, cv::FONT_HERSHEY_PLAIN, 1, Colors::whiteColor, 1, Colors::blueColor);
    // One row below org, where the box reaches down to the baseline depth and the capitals leave
    // it uncovered.
    EXPECT_EQ(text.at<cv::Vec4b>(31, 6), Pixel(Colors::blueColor));
    // Far to the right of the two letters, so the box must end with the text.
    EXPECT_EQ(text.at<cv::Vec4b>(10, 100), kBlack);
}

TEST(PoseDrawingUtilsTest, DebugColourOfSlotNineteenWraps) {
    EXPECT_EQ(BasicUtils::GetDebugColor(19), Colors::whiteColor);
    EXPECT_EQ(BasicUtils::GetDebugColor(18), Colors::blueColor);
}
