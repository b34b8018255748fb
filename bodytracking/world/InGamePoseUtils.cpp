/*
 * Looks up one point of a pose, either a body node or the centre of a hand box, and returns it
 * together with a found flag. The caller must test the flag, because a miss also carries a point,
 * at the origin.
 */
#include "bodytracking/world/InGamePoseUtils.h"

#include "bodytracking/records/Pose.h"

namespace Lumo {

std::pair<glm::vec3, bool> InGamePoseUtils::GetNodePt3d(const Pose& pose, PoseNodeType type, int32_t nodeIndex,
                                                       int32_t handIndex) {
    switch (type) {
        case PoseNodeType::Hand: {
            // The box list may be absent as a whole, and either hand's box may be absent within
            // it.
            if (handIndex < 0 || handIndex >= Pose::kLeftRightIndexes || !pose.handBoxes) break;
            const RectRef& box = (*pose.handBoxes)[size_t(handIndex)];
            if (!box) break;
            return {{float(box->x + box->width / 2), float(box->y + box->height / 2), 0.0f}, true};
        }
        case PoseNodeType::Classic: {
            if (nodeIndex < 0 || nodeIndex >= Pose::nodeNumber) break;
            const PoseNode& node = *pose.nodes[size_t(nodeIndex)];
            if (!node.isDetected) break;
            return {node.ToVector3(), true};
        }
    }
    // Each failed check breaks out to this shared miss.
    return {{0.0f, 0.0f, 0.0f}, false};
}

}  // namespace Lumo
