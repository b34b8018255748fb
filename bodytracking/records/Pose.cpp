/*
 * Creates a person's key-point nodes up front, so the other methods dereference them without null
 * checks. The list methods hand out the pose's own nodes, and a change made through such a list
 * shows in the pose. Cloning separates the nodes but not the measured geometry.
 */
#include "bodytracking/records/Pose.h"

namespace Lumo {

Pose::Pose() {
    for (auto& node : nodes) node = std::make_shared<PoseNode>();
}

int Pose::ValidNodeCount() const {
    int count = 0;
    for (const auto& node : nodes)
        if (node->isDetected) ++count;
    return count;
}

std::vector<std::shared_ptr<PoseNode>> Pose::ElbowList() const {
    return {nodes[kLeftElbowNodeIndex], nodes[kRightElbowNodeIndex]};
}

std::vector<std::shared_ptr<PoseNode>> Pose::WristList() const {
    return {nodes[kLeftWristNodeIndex], nodes[kRightWristNodeIndex]};
}

std::vector<std::shared_ptr<PoseNode>> Pose::AnkleList() const {
    return {nodes[kLeftAnkleNodeIndex], nodes[kRightAnkleNodeIndex]};
}

std::optional<cv::Point2d> Pose::HipCenter() const {
    const PoseNode& left = LeftHip();
    const PoseNode& right = RightHip();
    if (!left.isDetected || !right.isDetected) return std::nullopt;
    // Hips at (100, 200) and (140, 210) give (120, 205).
    return cv::Point2d((left.x + right.x) * 0.5, (left.y + right.y) * 0.5);
}

std::shared_ptr<Pose> Pose::Clone() const {
    // Builds a plain Pose; a derived class that adds state has to override Clone to keep it. The
    // constructor's fresh nodes are replaced in the loop.
    auto clone = std::make_shared<Pose>();
    for (int i = 0; i < nodeNumber; ++i) clone->nodes[i] = nodes[i]->Clone();
    clone->populated = populated;
    clone->pixelsPerInch = pixelsPerInch;
    clone->pixelsPerInchForCore = pixelsPerInchForCore;
    // From here on pointers are copied. Giving the clone a new rawBox leaves this pose alone, but
    // writing through the pointer changes both.
    clone->rawBox = rawBox;
    clone->estBox = estBox;
    clone->extBox = extBox;
    clone->headBox = headBox;
    clone->bodyBox = bodyBox;
    // Because the array is shared, even replacing one hand's entry in the clone shows in this
    // pose.
    clone->handBoxes = handBoxes;
    clone->shoeBoxes = shoeBoxes;
    clone->forearmLimbs = forearmLimbs;
    return clone;
}

}  // namespace Lumo
