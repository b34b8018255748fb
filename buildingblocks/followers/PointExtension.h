#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

namespace Fizzmoor::Common {

// Pose-node pixels to world space for a picture `worldSpaceHeight` units high whose bottom
// centre is the world origin: y = (H - y) / H * h, x = (x - W / 2) / H * h (the same scale on
// both axes, not mirrored), z = 0.
class PointExtension {
public:
    static glm::vec3 ConvertPoseNodePointToWorldSpace(const cv::Point2d& point, glm::vec2 frameSize, double worldSpaceHeight);
};

}  // namespace Fizzmoor::Common
