#pragma once

#include "bodytracking/records/Pose.h"

#include <opencv2/core/types.hpp>

#include <optional>
#include <vector>

namespace Fizzmoor::Common {

class PoseHelpers {
public:
    // The pixel rectangle spanned by the Chest (detected or not) and the required nodes; none
    // when a required node is undetected (or not a node index).
    static std::optional<cv::Rect2d> ComputePoseRect(const Lumo::Pose& pose, const std::vector<int>& requiredNodeIndexes);
};

}  // namespace Fizzmoor::Common
