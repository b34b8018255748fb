/*
 * Moves key points in place by an affine matrix or an integer offset. Both node types send x and y
 * through one double-precision helper and differ in how they store the result; z is left as it
 * was.
 */
#include "bodytracking/records/PoseNode.h"

#include <opencv2/core/mat.hpp>

namespace Lumo {

namespace {

cv::Point2d Transform(const cv::Mat& affine, double x, double y) {
    cv::Mat m;
    // at<double> reads raw memory as doubles, so a matrix of another depth is converted first.
    affine.convertTo(m, CV_64F);
    return {m.at<double>(0, 0) * x + m.at<double>(0, 1) * y + m.at<double>(0, 2),
            m.at<double>(1, 0) * x + m.at<double>(1, 1) * y + m.at<double>(1, 2)};
}

}  // namespace

void PoseNode::ApplyTransform(const cv::Mat& affine) {
    // Both results are computed before x is overwritten, because the new y also depends on the old
    // x.
    const cv::Point2d p = Transform(affine, x, y);
    x = static_cast<std::int32_t>(p.x);
    y = static_cast<std::int32_t>(p.y);
}

void PoseNode::ApplyOffset(std::int32_t xOffset, std::int32_t yOffset) {
    x += xOffset;
    y += yOffset;
}

std::shared_ptr<PoseNode> PoseNode::Clone() const {
    return std::make_shared<PoseNode>(*this);
}

void MetricScalePoseNode::ApplyTransform(const cv::Mat& affine) {
    const cv::Point2d p = Transform(affine, x, y);
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
}

std::shared_ptr<MetricScalePoseNode> MetricScalePoseNode::Clone() const {
    return std::make_shared<MetricScalePoseNode>(*this);
}

}  // namespace Lumo
