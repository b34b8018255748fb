#pragma once

#include <cstdint>
#include <optional>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/HandPose.h"

namespace Lumo {

// One hand found from the body pose: the region the network saw and its landmarks.
class DerivedHandPoseDetection {
public:
    // RGBA; empty when none.
    cv::Mat debugImage;
    // 0 left, 1 right.
    std::int32_t handIndex = 0;
    std::optional<HandPose> handPose;
};

}  // namespace Lumo
