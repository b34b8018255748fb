/*
 * Converts between OpenCV's double points and glm's float vectors, and adds small plane-geometry
 * helpers. Going to glm narrows to float, so a round trip can lose digits.
 */
#pragma once

#include <cmath>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo {

// Geometry on OpenCV rectangles and points.
struct OpenCVUtils {
    template <class T>
    static cv::Point2d Center(const cv::Rect_<T>& rect) {
        // Dividing by 2.0 keeps the half for integer rectangles: x 0 with width 5 gives 2.5.
        return {rect.x + rect.width / 2.0, rect.y + rect.height / 2.0};
    }
    static double Norm(cv::Point2d pt) { return std::sqrt(pt.x * pt.x + pt.y * pt.y); }
    // Needs a non-zero vector: a zero one divides 0 by 0 and gives NaN.
    static cv::Point2d Unit(cv::Point2d pt) { return pt / Norm(pt); }
    // The sign tells the turn from pt to p2: (1, 0) and (0, 1) give 1, swapped they give -1, and
    // parallel vectors give 0.
    static double Cross(cv::Point2d pt, cv::Point2d p2) { return pt.x * p2.y - pt.y * p2.x; }
    // Smallest rectangle holding rect and pt.
    static cv::Rect2d Join(const cv::Rect2d& rect, cv::Point2d pt);
    // Each field truncated toward zero.
    static cv::Rect ToRect2i(const cv::Rect2d& rect2d);
    static glm::vec2 ToVector2(cv::Point2d point) { return {float(point.x), float(point.y)}; }
    static glm::vec2 ToVector2(cv::Size2d size) { return {float(size.width), float(size.height)}; }
    static glm::vec3 ToVector3(cv::Point2d point) { return {float(point.x), float(point.y), 0.0f}; }
    static cv::Point2d ToPoint(glm::vec2 vec) { return {vec.x, vec.y}; }
};

}  // namespace Lumo
