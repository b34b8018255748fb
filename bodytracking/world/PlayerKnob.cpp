/*
 * Holds the knob on the line between two body nodes, sized by KnobPlacement, and can ease it
 * toward the target instead of jumping. Both nodes must be detected, otherwise the update returns
 * false and the knob stays where it was.
 */
#include "bodytracking/world/PlayerKnob.h"

#include "bodytracking/records/PoseDetection.h"
#include "bodytracking/world/KnobPlacement.h"
#include "engine/base/SmoothDamp.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace Lumo {

bool PlayerKnob::UpdateOnPoseDetection(const PoseDetection& poseDetection) {
    const Pose* pose = PlaceablePose(poseDetection, playerIndex, true);
    if (pose == nullptr) return false;
    if (startNodeIndex < 0 || startNodeIndex >= Pose::nodeNumber || endNodeIndex < 0 || endNodeIndex >= Pose::nodeNumber)
        return false;
    const PoseNode& start = *pose->nodes[size_t(startNodeIndex)];
    const PoseNode& end = *pose->nodes[size_t(endNodeIndex)];
    if (!start.isDetected || !end.isDetected) return false;
    // A ratio of 0.25 between x 100 and x 200 gives 125. Ratios outside 0 to 1 are not clamped and
    // land beyond the nodes.
    const cv::Point2d p = start.ToPoint() * (1.0 - double(knobRatio)) + end.ToPoint() * double(knobRatio);
    const glm::vec2 pixel(float(p.x), float(p.y));
    const glm::vec3 target = ToWorld(pixel, poseDetection.frameSize);
    const float radius = KnobPlacement::WorldRadius(*videoFrameRect, pixel, poseDetection.frameSize, pose->pixelsPerInch,
                                                    radiusInInches, radiusInWorld);
    glm::vec3 position(target.x, target.y, 0.0f);
    if (smoothTime > 0) {
        // Smoothing starts from where the object is now, and smoothDampVelocity carries the motion
        // of each axis from one call to the next. Only the position is eased, while the size
        // follows at once.
        const glm::vec3 current = transform().position();
        const float dt = engine::Time::deltaTime();
        for (int axis = 0; axis < 3; ++axis)
            position[axis] = engine::SmoothDamp(current[axis], position[axis], smoothDampVelocity[axis], smoothTime, dt);
    }
    transform().SetPosition(position);
    transform().SetLocalScale({2 * radius, 2 * radius, 1.0f});
    return true;
}

}  // namespace Lumo
