/*
 * Supplies stateless maths, clock, rectangle and image operations. Rectangles are clipped to the
 * image with OpenCV's intersection operator, and the padded crop builds on that clipping to copy
 * just the part that exists. Copying a matrix header shares its pixels, which is how darkening a
 * region reaches the caller's frame.
 */
#include "bodytracking/records/BasicUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <opencv2/core.hpp>

#include "bodytracking/records/Colors.h"
#include "engine/base/Log.h"

namespace Lumo {

// The small constant keeps a zero sigma from dividing by zero: value 0 then gives 1, and value 1
// gives 0.
double BasicUtils::Gaussian(double value, double sigma) {
    const double r = value / (sigma + 1e-9);
    return std::exp(-0.5 * r * r);
}

float BasicUtils::Sigmoid(float x) {
    return 1.0f / (1.0f + std::exp(-x));
}

double BasicUtils::Average(const std::vector<double>& list) {
    if (list.empty()) return 0;
    double sum = 0;
    for (double v : list) sum += v;
    return sum / static_cast<double>(list.size());
}

double BasicUtils::NowMs() {
    // Seconds from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
    constexpr double kEpochOffsetSeconds = 62135596800.0;
    // One clock reading feeds both the UTC milliseconds and the time-zone lookup, so the two
    // describe the same instant.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double utcMs = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    // tm_gmtoff counts seconds east of UTC, daylight saving included: one hour east adds 3,600,000
    // ms. The result therefore jumps when the local offset changes.
    return utcMs + (kEpochOffsetSeconds + static_cast<double>(local.tm_gmtoff)) * 1000.0;
}

std::string BasicUtils::ToString(double value, int digit) {
    // A negative precision would make fmt throw, so it counts as 0: 2.7 with digit -1 gives "3".
    return fmt::format("{:.{}f}", value, digit < 0 ? 0 : digit);
}

cv::Rect2d BasicUtils::CreateRect(cv::Point2d center, cv::Size2d size) {
    // Center (50, 40) with size (20, 10) gives the top-left corner (40, 35).
    return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
}

float BasicUtils::AngleBetween(glm::vec3 vec1, glm::vec3 vec2) {
    // Rounding can put the cosine of (anti)parallel vectors just outside [-1, 1], where acos is NaN.
    const float cosine = glm::dot(vec1, vec2) / (glm::length(vec1) * glm::length(vec2));
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

cv::Rect BasicUtils::BoundedRectInImage(cv::Rect inputRect, cv::Size imageSize) {
    if (inputRect.width <= 0 || inputRect.height <= 0) {
        engine::LogError("Invalid inputRect");
        return {0, 0, 0, 0};
    }
    // In an image 100 wide, x -10 with width 30 becomes x 0 with width 20. A rectangle wholly
    // outside gives an empty one, without a log entry.
    return inputRect & cv::Rect(0, 0, imageSize.width, imageSize.height);
}

cv::Mat BasicUtils::GetRoiWithPadding(const cv::Mat& frame, cv::Rect roiRect) {
    if (roiRect.width <= 0 || roiRect.height <= 0) {
        engine::LogError("Invalid roi");
        return {};
    }
    if (roiRect == cv::Rect(0, 0, frame.cols, frame.rows)) return frame;
    cv::Mat result = cv::Mat::zeros(roiRect.height, roiRect.width, frame.type());
    if (frame.empty()) return result;
    const cv::Rect inside = BoundedRectInImage(roiRect, frame.size());
    // Subtracting the roi's corner turns frame coordinates into result coordinates: with a roi
    // starting at x = -10, frame column 0 lands in result column 10. Without overlap the result
    // stays all zero.
    if (inside.area() > 0)
        frame(inside).copyTo(result(inside - roiRect.tl()));
    return result;
}

cv::Rect BasicUtils::GetMaximalCenteredSquare(const cv::Mat& frame) {
    // The square's side is the shorter dimension: a 1280 x 720 frame gives x 280 and side 720. An
    // odd difference rounds the offset down.
    if (frame.rows < frame.cols) return {(frame.cols - frame.rows) / 2, 0, frame.rows, frame.rows};
    return {0, (frame.rows - frame.cols) / 2, frame.cols, frame.cols};
}

void BasicUtils::DrawBlackBackground(cv::Mat& frame, cv::Rect rect, double blackRate) {
    const cv::Rect inside = rect & cv::Rect(0, 0, frame.cols, frame.rows);
    if (inside.area() <= 0) return;
    // This header points into the frame's own pixels. Since the conversion keeps type and size, it
    // writes back into them: blackRate 0.25 turns 200 into 150. Every channel is scaled, an alpha
    // channel included.
    cv::Mat part = frame(inside);
    part.convertTo(part, -1, 1 - blackRate, 0);
}

void BasicUtils::FlipFrame(cv::Mat& frame, bool shouldFlipH, bool shouldFlipV) {
    // OpenCV's flip codes: negative flips both axes, positive mirrors left to right, zero mirrors
    // top to bottom. With neither flag the frame stays untouched.
    if (shouldFlipH && shouldFlipV) cv::flip(frame, frame, -1);
    else if (shouldFlipH) cv::flip(frame, frame, 1);
    else if (shouldFlipV) cv::flip(frame, frame, 0);
}

cv::Scalar BasicUtils::GetDebugColor(int colorIndex) {
    // Index 20 wraps to entry 1, the yellow one.
    return Colors::debugColorSet[static_cast<std::size_t>(colorIndex) % Colors::debugColorSet.size()];
}

}  // namespace Lumo
