/*
 * Paints a hand skeleton by walking the shared limb table and looking up both end nodes of each
 * limb.
 */
#include "bodytracking/hands/HandPoseDrawingUtils.h"

#include <opencv2/imgproc.hpp>

#include "bodytracking/records/Colors.h"

namespace Lumo {

// Looked up by a limb's second node. No limb ends in node 0, so DrawPose never uses the first
// entry.
const std::array<cv::Scalar, HandPoseConfig::nodeNumber> HandPoseDrawingUtils::poseColors{
    Colors::green2Color,  Colors::green2Color,  Colors::green2Color,  Colors::green2Color,  Colors::green2Color,
    Colors::blue2Color,   Colors::blue2Color,   Colors::blue2Color,   Colors::blue2Color,   Colors::orange2Color,
    Colors::orange2Color, Colors::orange2Color, Colors::orange2Color, Colors::red2Color,    Colors::red2Color,
    Colors::red2Color,    Colors::red2Color,    Colors::yellow2Color, Colors::yellow2Color, Colors::yellow2Color,
    Colors::yellow2Color,
};

void HandPoseDrawingUtils::DrawPose(cv::Mat& image, const HandPose& pose, int nodeSize, std::optional<cv::Scalar> customColor,
                                    int thickness) {
    if (image.empty()) return;
    for (const auto& [a, b] : HandPoseConfig::limbToNodeIndexes) {
        // Node pointers must be set; a landmark that was not found is marked by isDetected, not by
        // null.
        const PoseNode& nodeA = *pose.nodes[a];
        const PoseNode& nodeB = *pose.nodes[b];
        if (!nodeA.isDetected || !nodeB.isDetected) continue;
        const cv::Scalar color = customColor.value_or(poseColors[b]);
        const cv::Point pa(nodeA.x, nodeA.y);
        const cv::Point pb(nodeB.x, nodeB.y);
        cv::line(image, pa, pb, color, thickness);
        // Limbs sharing a node paint its circle again, so the last one wins: node 5 ends up orange
        // through limb 5-9.
        if (nodeSize > 0) {
            cv::circle(image, pa, nodeSize, color, 2 * thickness);
            cv::circle(image, pb, nodeSize, color, 2 * thickness);
        }
    }
}

}  // namespace Lumo
