#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

namespace Lumo {

// One key point in process-frame pixels (origin top-left, y down). Shared by reference: a
// detection and the poses it holds are seen by every subscriber.
class PoseNode {
public:
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Depth in the same pixel units, written by depth estimation; 0 where none was estimated.
    float z = 0;
    float confidence = 0;
    // Identity of the decoder candidate the node came from; -1 when unset.
    std::int32_t uniqueId = -1;
    // When false, x, y and confidence carry no meaning.
    bool isDetected = false;

    PoseNode() = default;
    virtual ~PoseNode() = default;

    cv::Point2d ToPoint() const { return {double(x), double(y)}; }
    glm::vec2 ToVector2() const { return {float(x), float(y)}; }
    glm::vec3 ToVector3() const { return {float(x), float(y), z}; }
    // affine: 2x3 double matrix (CV_64F); results truncated toward zero.
    void ApplyTransform(const cv::Mat& affine);
    void ApplyOffset(std::int32_t xOffset, std::int32_t yOffset);
    virtual std::shared_ptr<PoseNode> Clone() const;
};

// A key point in metric or model space (hand landmarks).
class MetricScalePoseNode {
public:
    float x = 0;
    float y = 0;
    float z = 0;
    std::int32_t uniqueId = -1;

    MetricScalePoseNode() = default;
    virtual ~MetricScalePoseNode() = default;

    glm::vec2 ToVector2() const { return {x, y}; }
    glm::vec3 ToVector3() const { return {x, y, z}; }
    void ApplyTransform(const cv::Mat& affine);
    virtual std::shared_ptr<MetricScalePoseNode> Clone() const;
};

}  // namespace Lumo
