#pragma once

#include <array>
#include <optional>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/PalmDetection.h"

namespace Lumo {

struct PalmDrawingUtils {
    // Colours of key points 0 to 6.
    static const std::array<cv::Scalar, 7> pointColors;

    // Box, key points, centre and orientation of every palm on an RGBA image; green2 by default.
    static void DrawPalmDetections(cv::Mat& image, const PalmDetection& palmDetection, std::optional<cv::Scalar> customColor,
                                   int lineThickness, int circleThickness);
};

}  // namespace Lumo
