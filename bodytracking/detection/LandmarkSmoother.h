#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <opencv2/core/types.hpp>

#include "bodytracking/detection/OneEuroFilter.h"

namespace Lumo {

// One-euro filters of one person's landmarks in frame pixels, x and y of each point apart, every
// speed scaled by the person's size, so that the same settings hold for a near and a far player.
class LandmarkSmoother {
public:
    LandmarkSmoother(std::size_t count, float minCutoff, float beta, float derivativeCutoff);

    // The filtered points; `objectSize` in pixels (at least one). A count other than the
    // smoother's leaves the points as they are.
    std::vector<cv::Point2f> Apply(double time, std::span<const cv::Point2f> points, float objectSize);
    void Reset();
    bool Started() const { return !x_.empty() && x_.front().Started(); }

    // The mean of the width and the height of the points' bounds.
    static float ObjectSize(std::span<const cv::Point2f> points);

private:
    std::vector<OneEuroFilter> x_, y_;
};

}  // namespace Lumo
