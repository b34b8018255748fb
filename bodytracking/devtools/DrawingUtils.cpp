/*
 * Draws a text label on an image: the text is measured, a box is filled from the baseline depth
 * below org to the text height above it, and the text goes on top.
 */
#include "bodytracking/devtools/DrawingUtils.h"

#include <opencv2/imgproc.hpp>

namespace Lumo {

void DrawingUtils::PutTextWithBackground(cv::Mat& img, const std::string& text, cv::Point org, int fontFace, double fontScale,
                                         const cv::Scalar& color, int thickness, const cv::Scalar& backgroundColor) {
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, fontFace, fontScale, thickness, &baseline);
    cv::rectangle(img, org + cv::Point(0, baseline), org + cv::Point(size.width, -size.height), backgroundColor, cv::FILLED);
    cv::putText(img, text, org, fontFace, fontScale, color, thickness);
}

}  // namespace Lumo
