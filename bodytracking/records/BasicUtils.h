#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo {

// Stateless numeric and image helpers of body tracking.
struct BasicUtils {
    // exp(-0.5 (value / (sigma + 1e-9))^2)
    static double Gaussian(double value, double sigma);
    static float Sigmoid(float x);
    // 0 when empty.
    static double Average(const std::vector<double>& list);
    // Local wall-clock milliseconds since 0001-01-01.
    static double NowMs();
    static std::string ToString(double value, int digit);
    static cv::Rect2d CreateRect(cv::Point2d center, cv::Size2d size);
    // ratio may lie outside [0, 1].
    template <class V>
    static V InterpolatePoints(V v1, V v2, float ratio) {
        return v1 * (1 - ratio) + v2 * ratio;
    }
    // Radians.
    static float AngleBetween(glm::vec3 vec1, glm::vec3 vec2);
    // The part of inputRect inside the image; a degenerate rectangle is logged and gives (0, 0, 0, 0).
    static cv::Rect BoundedRectInImage(cv::Rect inputRect, cv::Size imageSize);
    // A roi-sized matrix of the frame's type; parts outside the frame are zero. The whole frame
    // returns the frame itself (no copy). A degenerate roi is logged and gives an empty matrix.
    static cv::Mat GetRoiWithPadding(const cv::Mat& frame, cv::Rect roiRect);
    static cv::Rect GetMaximalCenteredSquare(const cv::Mat& frame);
    // In place: pixel (1 - blackRate) + black blackRate.
    static void DrawBlackBackground(cv::Mat& frame, cv::Rect rect, double blackRate);
    // In place.
    static void FlipFrame(cv::Mat& frame, bool shouldFlipH, bool shouldFlipV);
    template <class T>
    static std::map<int, T> ToDictionary(const std::vector<T>& list) {
        std::map<int, T> result;
        for (int i = 0; i < static_cast<int>(list.size()); ++i) result.emplace(i, list[i]);
        return result;
    }
    // Debug palette entry colorIndex mod 19 (a non-negative index is expected).
    static cv::Scalar GetDebugColor(int colorIndex);
};

}  // namespace Lumo
