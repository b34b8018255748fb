/*
 * Converts a pose node's pixel position to world units with a single scale taken from the frame's
 * height.
 */
#include "buildingblocks/followers/PointExtension.h"

namespace Fizzmoor::Common {

glm::vec3 PointExtension::ConvertPoseNodePointToWorldSpace(const cv::Point2d& point, glm::vec2 frameSize,
                                                          double worldSpaceHeight) {
    const double width = frameSize.x;
    const double height = frameSize.y;
    // An empty frame gives the origin instead of a division by zero.
    if (height <= 0.0) return glm::vec3(0.0f);
    const double scale = worldSpaceHeight / height;
    const double y = (height - point.y) * scale;
    // For a 1920 x 1080 frame 9 units high, pixel (1440, 270) gives (4, 6.75).
    const double x = (point.x - width / 2.0) * scale;
    return {static_cast<float>(x), static_cast<float>(y), 0.0f};
}

}  // namespace Fizzmoor::Common
