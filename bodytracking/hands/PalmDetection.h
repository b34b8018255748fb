#pragma once

#include <array>
#include <vector>

#include <glm/vec2.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo {

// One palm in process-frame pixels.
struct PalmInstance {
    cv::Rect box;
    float confidence = 0;  // sigmoid of the raw score
    std::array<cv::Point2d, 7> keypoints{};

    // keypoints[2] - keypoints[5].
    glm::vec2 GetOrientationVector() const;
    // Degrees in [0, 360), counter-clockwise on the screen: right 0, up 90, left 180, down 270.
    double GetOrientationAngle() const;
};

// The palms of one frame, highest confidence first.
struct PalmDetection {
    glm::vec2 frameSize{0, 0};
    std::vector<PalmInstance> palms;
};

}  // namespace Lumo
