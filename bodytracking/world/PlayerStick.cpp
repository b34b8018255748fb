/*
 * Computes a stick's end points by linear blending between two body nodes.
 */
#include "bodytracking/world/PlayerStick.h"

#include "bodytracking/records/Pose.h"

namespace Lumo {

std::optional<cv::Point2d> PlayerStick::GetPointWithRatio(const Pose& pose, double ratio) const {
    if (startNodeIndex < 0 || startNodeIndex >= Pose::nodeNumber || endNodeIndex < 0 || endNodeIndex >= Pose::nodeNumber)
        return std::nullopt;
    const PoseNode& start = *pose.nodes[size_t(startNodeIndex)];
    const PoseNode& end = *pose.nodes[size_t(endNodeIndex)];
    if (!start.isDetected || !end.isDetected) return std::nullopt;
    // A ratio outside 0 to 1 extrapolates: 2 gives 2 * end - start, beyond the end node.
    return start.ToPoint() * (1 - ratio) + end.ToPoint() * ratio;
}

}  // namespace Lumo
