/*
 * Derives a palm's direction on the screen from two of its key points.
 */
#include "bodytracking/hands/PalmDetection.h"

#include <cmath>
#include <numbers>

namespace Lumo {

glm::vec2 PalmInstance::GetOrientationVector() const {
    const cv::Point2d d = keypoints[2] - keypoints[5];
    return {static_cast<float>(d.x), static_cast<float>(d.y)};
}

double PalmInstance::GetOrientationAngle() const {
    const glm::vec2 v = GetOrientationVector();
    const double a = std::atan2(v.y, v.x);
    // Image y points down, so atan2 grows clockwise: (0, -10) gives -90 and becomes 90, while (0,
    // 10) gives 90 and becomes 270.
    const double counterClockwise = a <= 0 ? std::abs(a) : 2 * std::numbers::pi - a;
    return counterClockwise * 180 / std::numbers::pi;
}

}  // namespace Lumo
