/*
 * Places the knob at a weighted combination of body nodes and scales it to the radius from
 * KnobPlacement. Returning false moves nothing and tells the base class that this detection did
 * not place the control.
 */
#include "bodytracking/world/PlayerCombineKnob.h"

#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/world/KnobPlacement.h"
#include "engine/core/Transform.h"

namespace Lumo {

bool PlayerCombineKnob::UpdateOnPoseDetection(const PoseDetection& poseDetection) {
    // A pose scale above 0 is demanded even when radiusInWorld fixes the size.
    const Pose* pose = PlaceablePose(poseDetection, playerIndex, true);
    if (pose == nullptr) return false;
    const std::optional<cv::Point2d> p = PoseUtils::ComputeKnobPoint(*pose, nodeIndexAndRatioList);
    if (!p) return false;
    const glm::vec2 pixel(float(p->x), float(p->y));
    const glm::vec3 world = ToWorld(pixel, poseDetection.frameSize);
    const float radius = KnobPlacement::WorldRadius(*videoFrameRect, pixel, poseDetection.frameSize, pose->pixelsPerInch,
                                                    radiusInInches, radiusInWorld);
    transform().SetPosition({world.x, world.y, 0.0f});
    // The scale is the diameter, so a radius of 0.5 gives a scale of 1.
    transform().SetLocalScale({2 * radius, 2 * radius, 1.0f});
    return true;
}

}  // namespace Lumo
