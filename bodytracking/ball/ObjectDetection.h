#pragma once

#include <opencv2/core/types.hpp>

namespace Lumo {

// One detected object in process-frame pixels.
struct ObjectDetection {
    cv::Rect2d rect;
    double score = 0;
};

}  // namespace Lumo
