/*
 * Draws detected palms onto an image for debugging, using the boxes and key points as they are, so
 * the image must have the same pixel coordinates as the frame they were detected in.
 */
#include "bodytracking/hands/PalmDrawingUtils.h"

#include <opencv2/imgproc.hpp>

#include "bodytracking/records/Colors.h"

namespace Lumo {

// Indexed in step with PalmInstance::keypoints, so both arrays need the same length.
const std::array<cv::Scalar, 7> PalmDrawingUtils::pointColors = {
    Colors::purple2Color, Colors::blue2Color, Colors::orange2Color, Colors::red2Color,
    Colors::yellow2Color, Colors::pink2Color, Colors::green5Color};

void PalmDrawingUtils::DrawPalmDetections(cv::Mat& image, const PalmDetection& palmDetection,
                                          std::optional<cv::Scalar> customColor, int lineThickness, int circleThickness) {
    const cv::Scalar color = customColor.value_or(Colors::green2Color);
    for (const auto& palm : palmDetection.palms) {
        cv::rectangle(image, palm.box.tl(), palm.box.br(), color, lineThickness);
        for (std::size_t k = 0; k < palm.keypoints.size(); ++k)
            cv::circle(image, cv::Point(palm.keypoints[k]), 1, pointColors[k], circleThickness);
        const cv::Point2d centre(palm.box.x + palm.box.width / 2.0, palm.box.y + palm.box.height / 2.0);
        cv::circle(image, cv::Point(centre), 2, Colors::grayColor, lineThickness);
        const glm::vec2 v = palm.GetOrientationVector();
        // The orientation vector is moved to start at the box centre; its length stays the
        // distance between the two key points it comes from.
        cv::line(image, cv::Point(centre), cv::Point(centre + cv::Point2d(v.x, v.y)), color, lineThickness);
    }
}

}  // namespace Lumo
