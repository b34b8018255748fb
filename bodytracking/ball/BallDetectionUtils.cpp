/*
 * Chooses the part of the frame to search for balls, runs the detector on it and maps the boxes
 * back to frame pixels. DetectBalls gets a region from the player's pose or the whole frame,
 * widens it to a square and hands that to DetectBallsInRoi. The functions keep no state of their
 * own; the detector is the caller's.
 */
#include "bodytracking/ball/BallDetectionUtils.h"

#include <algorithm>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/ball/BallDetector.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "engine/base/Log.h"

namespace Lumo {

cv::Rect2d BallDetectionUtils::ComputeBallDetectionRoi(cv::Size frameSize, const PlayerPose* playerPose) {
    if (playerPose && playerPose->pose) return ComputeBallDetectionRoi(frameSize, *playerPose->pose);
    return {0, 0, double(frameSize.width), double(frameSize.height)};
}

cv::Rect2d BallDetectionUtils::ComputeBallDetectionRoi(cv::Size frameSize, const Pose& pose) {
    const cv::Rect2d full(0, 0, frameSize.width, frameSize.height);
    const double side = pose.pixelsPerInch * 67 * 1.8;
    const cv::Rect2d raw = pose.rawBox ? cv::Rect2d(*pose.rawBox) : cv::Rect2d();
    // At 5 pixels per inch the side is 603 pixels. Well inside a 1280x720 frame that is about
    // 364,000 of 921,600 pixels, over a tenth, so the square is used. At 2 pixels per inch it is
    // 241 pixels a side, about 58,000, and the full frame is returned.
    const cv::Rect2d r = BasicUtils::CreateRect(OpenCVUtils::Center(raw), cv::Size2d(side, side)) & full;
    return r.area() <= 0.1 * full.area() ? full : r;
}

std::pair<cv::Rect2d, ObjectDetectionResult> BallDetectionUtils::DetectBalls(const cv::Mat& frame, BallDetector& detector,
                                                                             const PlayerPose* playerPose) {
    const cv::Rect2d region = ComputeBallDetectionRoi(frame.size(), playerPose);
    // The longer side is used so that the resize to the square network input keeps the ball's
    // proportions. A 1280x720 region becomes 1280x1280, with y running from -280 to 1000.
    const double s = std::max(region.width, region.height);
    const cv::Rect2d square = BasicUtils::CreateRect(OpenCVUtils::Center(region), cv::Size2d(s, s));
    return {square, DetectBallsInRoi(frame, detector, square)};
}

ObjectDetectionResult BallDetectionUtils::DetectBallsInRoi(const cv::Mat& frame, BallDetector& detector, const cv::Rect2d& roiRect) {
    // Nothing can be resized from an empty frame; returning here also means Predict is not called.
    if (frame.cols == 0 || frame.rows == 0) return {};
    const cv::Mat roi = BasicUtils::GetRoiWithPadding(frame, OpenCVUtils::ToRect2i(roiRect));
    cv::Mat input;
    cv::resize(roi, input, detector.mlInputSize, 0, 0, cv::INTER_LINEAR);
    const ObjectDetectionResult predicted = detector.Predict(input);
    const double sx = roiRect.width / detector.mlInputSize.width;
    const double sy = roiRect.height / detector.mlInputSize.height;
    ObjectDetectionResult result;
    for (const ObjectDetection& d : predicted.detections) {
        // For that 1280 square the scale is 10, so a box at (64, 64) of width 6 lands at (640,
        // 360) with width 60.
        const cv::Rect2d rect(roiRect.x + sx * d.rect.x, roiRect.y + sy * d.rect.y, sx * d.rect.width, sy * d.rect.height);
        const cv::Point2d centre = OpenCVUtils::Center(rect);
        // The upper bounds are exclusive, as for pixel indexes: a centre at x = 1280 is outside a
        // frame 1280 wide.
        if (!(centre.x >= 0 && centre.x < frame.cols && centre.y >= 0 && centre.y < frame.rows)) {
            engine::LogWarning(fmt::format("Ball detection outside the frame dropped: ({:.1f}, {:.1f}, {:.1f}, {:.1f}) in {}x{}", rect.x,
                                           rect.y, rect.width, rect.height, frame.cols, frame.rows));
            continue;
        }
        result.detections.push_back({rect, d.score});
    }
    return result;
}

}  // namespace Lumo
