/*
 * Grows a rectangle to take in a point, and narrows a double rectangle to integers.
 */
#include "bodytracking/records/OpenCVUtils.h"

#include <algorithm>

namespace Lumo {

// Works on edges and derives the size last: (0, 0, 10, 10) joined with (15, -5) gives (0, -5, 15,
// 15).
cv::Rect2d OpenCVUtils::Join(const cv::Rect2d& rect, cv::Point2d pt) {
    const double left = std::min(rect.x, pt.x);
    const double top = std::min(rect.y, pt.y);
    const double right = std::max(rect.x + rect.width, pt.x);
    const double bottom = std::max(rect.y + rect.height, pt.y);
    return {left, top, right - left, bottom - top};
}

cv::Rect OpenCVUtils::ToRect2i(const cv::Rect2d& rect2d) {
    return {static_cast<int>(rect2d.x), static_cast<int>(rect2d.y), static_cast<int>(rect2d.width),
            static_cast<int>(rect2d.height)};
}

}  // namespace Lumo
