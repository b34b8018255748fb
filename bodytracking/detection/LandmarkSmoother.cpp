/*
 * Smooths a person's landmarks with separate filters for x and y, which keep state between calls.
 * ObjectSize supplies the size that Apply turns into a speed scale.
 */
#include "bodytracking/detection/LandmarkSmoother.h"

#include <algorithm>

namespace Lumo {

LandmarkSmoother::LandmarkSmoother(std::size_t count, float minCutoff, float beta, float derivativeCutoff)
    : x_(count, OneEuroFilter(minCutoff, beta, derivativeCutoff)), y_(count, OneEuroFilter(minCutoff, beta, derivativeCutoff)) {}

std::vector<cv::Point2f> LandmarkSmoother::Apply(double time, std::span<const cv::Point2f> points, float objectSize) {
    std::vector<cv::Point2f> filtered(points.begin(), points.end());
    // Returns before any filter is touched, so a wrong count leaves their state intact.
    if (points.size() != x_.size()) return filtered;
    // At size 200, a speed of 100 pixels per second counts as 0.5.
    const float scale = 1.0f / std::max(1.0f, objectSize);
    for (std::size_t i = 0; i < points.size(); ++i) {
        filtered[i].x = x_[i].Apply(time, points[i].x, scale);
        filtered[i].y = y_[i].Apply(time, points[i].y, scale);
    }
    return filtered;
}

void LandmarkSmoother::Reset() {
    for (auto& filter : x_) filter.Reset();
    for (auto& filter : y_) filter.Reset();
}

// Points (10,20) and (50,100) give (40 + 80) / 2 = 60; no points give 0, which Apply raises to 1.
float LandmarkSmoother::ObjectSize(std::span<const cv::Point2f> points) {
    if (points.empty()) return 0;
    cv::Point2f low = points.front(), high = points.front();
    for (const cv::Point2f& p : points) {
        low.x = std::min(low.x, p.x), low.y = std::min(low.y, p.y);
        high.x = std::max(high.x, p.x), high.y = std::max(high.y, p.y);
    }
    return ((high.x - low.x) + (high.y - low.y)) / 2;
}

}  // namespace Lumo
