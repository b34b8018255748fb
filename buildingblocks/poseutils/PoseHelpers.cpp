/*
 * Grows a rectangle from the chest over the required nodes and gives up at the first unusable one.
 */
#include "buildingblocks/poseutils/PoseHelpers.h"

#include "bodytracking/records/OpenCVUtils.h"

namespace Fizzmoor::Common {

std::optional<cv::Rect2d> PoseHelpers::ComputePoseRect(const Lumo::Pose& pose, const std::vector<int>& requiredNodeIndexes) {
    // Starts with no size, so an empty node list gives a zero-size rectangle, not nullopt.
    cv::Rect2d rect(pose.Chest().ToPoint(), cv::Size2d(0.0, 0.0));
    for (int index : requiredNodeIndexes) {
        if (index < 0 || index >= Lumo::Pose::nodeNumber) return std::nullopt;
        const Lumo::PoseNode& node = *pose.nodes[static_cast<size_t>(index)];
        if (!node.isDetected) return std::nullopt;
        rect = Lumo::OpenCVUtils::Join(rect, node.ToPoint());
    }
    return rect;
}

}  // namespace Fizzmoor::Common
