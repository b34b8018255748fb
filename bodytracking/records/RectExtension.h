#pragma once

#include <opencv2/core/types.hpp>

namespace Lumo {

// Intersection over union of two rectangles, as a float.
struct RectExtension {
    template <class T>
    static float IntersectionOverUnion(const cv::Rect_<T>& rect0, const cv::Rect_<T>& rect1) {
        const double inter = static_cast<double>((rect0 & rect1).area());
        return static_cast<float>(inter / (double(rect0.area()) + double(rect1.area()) - inter));
    }
};

}  // namespace Lumo
