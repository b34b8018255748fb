/*
 * Measures each frame's node against a reference node and signals once the travel in one direction
 * reaches a share of the player's height. Movement the other way resets the reference, while a
 * second history of signalled positions keeps one long movement from signalling repeatedly.
 */
#include "buildingblocks/posemotion/RollingPoseDistanceCalculator.h"

#include "buildingblocks/posemotion/MeasurementDirectionExtensions.h"

#include <cstdlib>

namespace Fizzmoor::Common {

// Axis and sign are worked out once here; changing singleDirection later would not alter what is
// measured.
RollingPoseDistanceCalculator::RollingPoseDistanceCalculator(MeasurementDirection singleDirection, float rollingWindow,
                                                             float horizontalDistanceRatio, float verticalDistanceRatio)
    : poseHistory(rollingWindow),
      horizontalDistanceRatio(horizontalDistanceRatio),
      verticalDistanceRatio(verticalDistanceRatio),
      singleDirection(singleDirection),
      eventPosHistory(rollingWindow),
      horizontal_(MeasurementDirectionExtensions::IsHorizontal(singleDirection)),
      positive_(MeasurementDirectionExtensions::IsPositiveDirection(singleDirection)) {}

void RollingPoseDistanceCalculator::HandlePoseFrameForSingleDirectionalMovement(const Lumo::PoseNode& node,
                                                                                double pixelsPerInch,
                                                                                float heightInInch, double frameTime) {
    if (poseHistory.items.empty()) return;
    const Lumo::TimedItem<Lumo::PoseNode>& reference = poseHistory.items.front();
    const int current = Coordinate(node);
    const int previous = Coordinate(reference.item);
    const double inches = std::abs(current - previous) / pixelsPerInch;
    // At height 60 the limit is 90 inches per second, so 0.1 s after the reference up to 9 inches
    // is accepted. A dropped frame leaves the history as it was.
    if (inches > heightInInch * 1.5 * (frameTime - reference.frameTime)) return;

    const bool against = positive_ ? current < previous : current > previous;
    if (against) {
        // Travel is thus counted from the latest turning point. Frames along the direction are not
        // added, so slow movement adds up against the same reference.
        poseHistory.Add(node, frameTime);
        return;
    }
    EmitEventForPoseNodeMovementIfNeeded(node, inches, pixelsPerInch, heightInInch, frameTime);
}

void RollingPoseDistanceCalculator::EmitEventForPoseNodeMovementIfNeeded(const Lumo::PoseNode& node,
                                                                         double distanceInInch, double pixelsPerInch,
                                                                         float heightInInch, double frameTime) {
    const float threshold = Ratio() * heightInInch;  // float, as authored: 0.2 x 50 is exactly 10
    if (distanceInInch < threshold) return;

    eventPosHistory.UpdateCurrentFrameTime(frameTime);
    if (!eventPosHistory.items.empty()) {
        const glm::vec3& last = eventPosHistory.items.front().item;
        const double lastCoordinate = horizontal_ ? last.x : last.y;
        const double coordinate = Coordinate(node);
        const double reach = threshold * pixelsPerInch;
        // For RightOnly with a reach of 100 pixels and a last signal at 500, a node at 620 is past
        // 600 and counts as the same movement. After a return to 430, a node at 550 signals again.
        if (positive_ ? coordinate > lastCoordinate + reach : coordinate < lastCoordinate - reach) return;
    }

    emitEvent.Publish(Unit{});
    eventPosHistory.Add(node.ToVector3(), frameTime);
    // Restarts measuring from this node, so the next signal needs a full threshold of new travel.
    poseHistory.items.clear();
    poseHistory.Add(node, frameTime);
}

}  // namespace Fizzmoor::Common
