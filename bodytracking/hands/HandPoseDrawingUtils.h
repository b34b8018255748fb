#pragma once

#include <array>
#include <optional>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/HandPose.h"
#include "bodytracking/hands/HandPoseConfig.h"

namespace Lumo {

struct HandPoseDrawingUtils {
    // By node index: thumb green2, index blue2, middle orange2, ring red2, pinky yellow2.
    static const std::array<cv::Scalar, HandPoseConfig::nodeNumber> poseColors;

    // Every limb whose two nodes are detected, in customColor or the colour of its node B; with
    // nodeSize > 0 circles of that radius at both ends, twice as thick.
    static void DrawPose(cv::Mat& image, const HandPose& pose, int nodeSize, std::optional<cv::Scalar> customColor, int thickness);
};

}  // namespace Lumo
