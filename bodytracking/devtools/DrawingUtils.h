#pragma once

#include <string>

#include <opencv2/core/mat.hpp>

namespace Lumo {

struct DrawingUtils {
    // The text at org over a filled background box.
    static void PutTextWithBackground(cv::Mat& img, const std::string& text, cv::Point org, int fontFace, double fontScale,
                                      const cv::Scalar& color, int thickness, const cv::Scalar& backgroundColor);
};

}  // namespace Lumo
