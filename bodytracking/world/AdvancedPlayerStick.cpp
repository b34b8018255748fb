/*
 * Finds both ends of a stick by giving PoseUtils the node list of that end; an empty result is
 * passed on unchanged.
 */
#include "bodytracking/world/AdvancedPlayerStick.h"

#include "bodytracking/pose/PoseUtils.h"

namespace Lumo {

std::optional<cv::Point2d> AdvancedPlayerStick::GetStickStart(const Pose& pose) {
    return PoseUtils::ComputeKnobPoint(pose, startPointDefinition);
}

std::optional<cv::Point2d> AdvancedPlayerStick::GetStickEnd(const Pose& pose) {
    return PoseUtils::ComputeKnobPoint(pose, endPointDefinition);
}

}  // namespace Lumo
