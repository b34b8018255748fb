#pragma once

#include <array>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/HandPoseConfig.h"
#include "bodytracking/records/PoseNode.h"

namespace Lumo {

// One hand's 21 landmarks. Every vector is node B minus node A; pixel vectors use the integer
// x and y and the z of the pixel nodes, metric vectors the metric nodes (centimetres).
class HandPose {
public:
    // The network's hand-presence output as delivered.
    float confidence = 0;
    Handedness handedness = Handedness::Left;
    // Process-frame pixels, index = HandPoseConfig::NodeTypes.
    std::array<std::shared_ptr<PoseNode>, HandPoseConfig::nodeNumber> nodes;
    // Empty slots unless the model gives metric landmarks.
    std::array<std::shared_ptr<MetricScalePoseNode>, HandPoseConfig::nodeNumber> metricScaleNodes;
    glm::vec2 frameSize{0, 0};

    HandPose();

    bool HasMetricScaleNodes() const;

    glm::vec2 GetOrientationVector2D() const;
    glm::vec3 GetThumbPalmVector(bool metricScale) const;
    glm::vec3 GetThumbDigitVector(bool useTip, bool metricScale) const;
    glm::vec3 GetIndexFingerDigitVector(bool useTip, bool metricScale) const;
    glm::vec3 GetMiddleFingerPalmVector(bool metricScale) const;
    glm::vec3 GetMiddleFingerDigitVector(bool useTip, bool metricScale) const;
    glm::vec3 GetRingFingerDigitVector(bool useTip, bool metricScale) const;
    glm::vec3 GetPinkyDigitVector(bool useTip, bool metricScale) const;

    // Pixels: each third truncated before summing (x and y), as floats.
    glm::vec3 Center(bool metricScale) const;

    // affine: 2x3 CV_64F. Metric nodes when metricScale, else pixel nodes.
    void ApplyTransform(const cv::Mat& affine, bool metricScale);
    void ApplyOffset(int xOffset, int yOffset);

    // Every node copied, nothing shared.
    HandPose Clone() const;

    // B - A for the pixel or metric nodes; zero when a metric node is missing.
    glm::vec3 Vector(int nodeA, int nodeB, bool metricScale) const;
};

}  // namespace Lumo
