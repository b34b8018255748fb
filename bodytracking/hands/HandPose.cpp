/*
 * Derives directions and the palm centre from a hand's landmarks, and moves or copies those
 * landmarks. There are two sets: the constructor fills nodes, while entries of metricScaleNodes
 * may be null. The code here checks the metric entries but dereferences nodes directly, so no
 * entry of nodes may be set to null. Landmarks are held by shared pointers, so a plain copy of a
 * hand still shares them.
 */
#include "bodytracking/hands/HandPose.h"

namespace Lumo {

HandPose::HandPose() {
    for (auto& node : nodes) node = std::make_shared<PoseNode>();
}

bool HandPose::HasMetricScaleNodes() const {
    for (const auto& node : metricScaleNodes)
        if (!node) return false;
    return true;
}

// Points from nodeA to nodeB. A missing metric node gives a zero vector, so check for that before
// normalising; the indices themselves are not checked.
glm::vec3 HandPose::Vector(int nodeA, int nodeB, bool metricScale) const {
    if (metricScale) {
        const auto& a = metricScaleNodes[nodeA];
        const auto& b = metricScaleNodes[nodeB];
        if (!a || !b) return {0, 0, 0};
        return b->ToVector3() - a->ToVector3();
    }
    const PoseNode& a = *nodes[nodeA];
    const PoseNode& b = *nodes[nodeB];
    // Subtracted before narrowing to float, which keeps small differences between large
    // coordinates.
    return {static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y), b.z - a.z};
}

glm::vec2 HandPose::GetOrientationVector2D() const {
    // Runs from the base of the thumb to the base of the middle finger, with depth dropped.
    const glm::vec3 v = Vector(1, 9, false);
    return {v.x, v.y};
}

glm::vec3 HandPose::GetThumbPalmVector(bool metricScale) const { return Vector(0, 1, metricScale); }
// Starts at the second thumb joint; useTip picks the tip, node 4, over the joint before it, node
// 3. The finger methods below follow the same pattern from each knuckle.
glm::vec3 HandPose::GetThumbDigitVector(bool useTip, bool metricScale) const { return Vector(2, useTip ? 4 : 3, metricScale); }
glm::vec3 HandPose::GetIndexFingerDigitVector(bool useTip, bool metricScale) const { return Vector(5, useTip ? 8 : 6, metricScale); }
glm::vec3 HandPose::GetMiddleFingerPalmVector(bool metricScale) const { return Vector(0, 9, metricScale); }
glm::vec3 HandPose::GetMiddleFingerDigitVector(bool useTip, bool metricScale) const { return Vector(9, useTip ? 12 : 10, metricScale); }
glm::vec3 HandPose::GetRingFingerDigitVector(bool useTip, bool metricScale) const { return Vector(13, useTip ? 16 : 14, metricScale); }
glm::vec3 HandPose::GetPinkyDigitVector(bool useTip, bool metricScale) const { return Vector(17, useTip ? 20 : 18, metricScale); }

glm::vec3 HandPose::Center(bool metricScale) const {
    if (metricScale) {
        glm::vec3 sum{0, 0, 0};
        for (int index : {0, 5, 17}) {
            const auto& node = metricScaleNodes[index];
            if (node) sum += glm::vec3(node->x / 3, node->y / 3, node->z / 3);
        }
        return sum;
    }
    // The mean of the wrist and the index and pinky knuckles, which stays steady when the fingers
    // bend.
    const PoseNode& a = *nodes[0];
    const PoseNode& b = *nodes[5];
    const PoseNode& c = *nodes[17];
    return {static_cast<float>(a.x / 3 + b.x / 3 + c.x / 3), static_cast<float>(a.y / 3 + b.y / 3 + c.y / 3),
            a.z / 3 + b.z / 3 + c.z / 3};
}

void HandPose::ApplyTransform(const cv::Mat& affine, bool metricScale) {
    // One call changes one set, so keeping both in step takes two calls.
    if (metricScale) {
        for (auto& node : metricScaleNodes)
            if (node) node->ApplyTransform(affine);
        return;
    }
    for (auto& node : nodes) node->ApplyTransform(affine);
}

// Shifts the nodes set and leaves the metric one as it is.
void HandPose::ApplyOffset(int xOffset, int yOffset) {
    for (auto& node : nodes) node->ApplyOffset(xOffset, yOffset);
}

HandPose HandPose::Clone() const {
    // This copies the pointers; the loops then give the copy its own nodes, so transforming it
    // leaves this hand unchanged.
    HandPose copy = *this;
    for (auto& node : copy.nodes) node = node->Clone();
    for (auto& node : copy.metricScaleNodes)
        if (node) node = node->Clone();
    return copy;
}

}  // namespace Lumo
