/*
 * Draws poses and their measured boxes onto an OpenCV image that the caller owns. DrawPose walks
 * the limb table and looks up the two end nodes of each limb, while the box methods work from
 * optional boxes and pass over those that are null. Poses, nodes and the box containers themselves
 * are dereferenced unchecked, so they must exist.
 */
#include "bodytracking/devtools/PoseDrawingUtils.h"

#include <opencv2/imgproc.hpp>

#include "bodytracking/records/Colors.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/PoseConfig.h"

namespace Lumo {

// The channels are in RGBA order with full alpha; index 0 is blue, and the hues step through red
// and green back towards blue.
const std::array<cv::Scalar, 18> PoseDrawingUtils::poseColors = {{
    {0, 0, 255, 255}, {0, 85, 255, 255}, {0, 170, 255, 255}, {0, 255, 255, 255}, {0, 255, 170, 255}, {0, 255, 85, 255},
    {0, 255, 0, 255}, {85, 255, 0, 255}, {170, 255, 0, 255}, {255, 255, 0, 255}, {255, 170, 0, 255}, {255, 85, 0, 255},
    {255, 0, 0, 255}, {255, 0, 85, 255}, {255, 0, 170, 255}, {255, 0, 255, 255}, {170, 0, 255, 255}, {85, 0, 255, 255},
}};

namespace {

cv::Point Pixel(const PoseNode& node) {
    return {node.x, node.y};
}

}  // namespace

void PoseDrawingUtils::DrawPose(cv::Mat& image, const Pose& pose, int nodeSize, std::optional<cv::Scalar> customColor,
                                int thickness, bool drawVisualFeatures) {
    for (const auto& [a, b] : PoseConfig::limbToNodeIndexes) {
        const PoseNode& nodeA = *pose.nodes[a];
        const PoseNode& nodeB = *pose.nodes[b];
        if (!nodeA.isDetected || !nodeB.isDetected) continue;
        // value_or evaluates its argument even when a custom colour is given, so b has to stay
        // below 18 in both cases.
        const cv::Scalar color = customColor.value_or(poseColors[b]);
        cv::line(image, Pixel(nodeA), Pixel(nodeB), color, thickness);
        // Circles belong to a drawn limb, so a detected node whose limbs are all skipped gets
        // none.
        if (nodeSize > 0) {
            cv::circle(image, Pixel(nodeA), nodeSize, color, cv::FILLED);
            cv::circle(image, Pixel(nodeB), nodeSize, color, cv::FILLED);
        }
    }
    if (!drawVisualFeatures) return;
    const cv::Point chest = Pixel(pose.Chest());
    const auto& data = pose.visualFeature->data;
    // Takes whole colour triples only: 39 values give k = 0 to 12, and one or two left-over values
    // are ignored.
    for (std::size_t k = 0; k * 3 + 2 < data.size(); ++k) {
        const cv::Scalar color(data[3 * k], data[3 * k + 1], data[3 * k + 2], 255);
        // Each square starts 10 pixels after the last, so k = 4 covers 40 to 50 right of the
        // chest. Both corners are inclusive, so neighbours share a column and the later square
        // paints it.
        const int offset = static_cast<int>(10 * k);
        cv::rectangle(image, chest + cv::Point(offset, 0), chest + cv::Point(offset + 10, 10), color, cv::FILLED);
    }
}

void PoseDrawingUtils::DrawPoses(cv::Mat& image, const std::vector<std::shared_ptr<Pose>>& poses, int nodeSize,
                                 std::optional<cv::Scalar> customColor, int thickness) {
    for (const auto& pose : poses) DrawPose(image, *pose, nodeSize, customColor, thickness, false);
}

void PoseDrawingUtils::DrawPoseHands(cv::Mat& image, const Pose& pose, int thickness) {
    for (const auto& box : *pose.handBoxes) {
        if (!box) continue;
        // The radius comes from the width alone: a box 20 wide gives a circle of radius 10
        // whatever its height.
        cv::circle(image, cv::Point(OpenCVUtils::Center(*box)), static_cast<int>(box->width / 2), Colors::whiteColor, thickness);
    }
}

void PoseDrawingUtils::DrawPoseShoes(cv::Mat& image, const Pose& pose, int thickness) {
    for (const auto& box : *pose.shoeBoxes)
        if (box) cv::rectangle(image, OpenCVUtils::ToRect2i(*box), Colors::orangeColor, thickness);
}

void PoseDrawingUtils::DrawPoseHead(cv::Mat& image, const Pose& pose, int thickness) {
    if (pose.headBox) cv::rectangle(image, OpenCVUtils::ToRect2i(*pose.headBox), Colors::orangeColor, thickness);
}

void PoseDrawingUtils::DrawPoseBody(cv::Mat& image, const Pose& pose, int) {
    if (!pose.bodyBox) return;
    std::vector<cv::Point> points;
    // The casts cut off the fraction, so 12.9 becomes 12.
    for (const auto& p : *pose.bodyBox) points.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
    // The flag true joins the last corner back to the first.
    cv::polylines(image, points, true, Colors::whiteColor, 1);
}

}  // namespace Lumo
