/*
 * Compares the distance between two body points with a share of the player's height and signals on
 * the step from inside to outside. The state kept between calls makes this one signal per exit
 * instead of one per frame.
 */
#include "buildingblocks/posemotion/RelativePoseDistanceCalculator.h"

#include "buildingblocks/posemotion/MeasurementDirectionExtensions.h"

#include <cstdlib>

namespace Fizzmoor::Common {

RelativePoseDistanceCalculator::RelativePoseDistanceCalculator(MeasurementDirection measurementDirection,
                                                               float horizontalDistanceRatio,
                                                               float verticalDistanceRatio)
    : horizontalDistanceRatio(horizontalDistanceRatio),
      verticalDistanceRatio(verticalDistanceRatio),
      measurementDirection(measurementDirection) {}

void RelativePoseDistanceCalculator::CalculateDistanceBetweenPoseNodes(const Lumo::PoseNode& mainNode,
                                                                       const Lumo::PoseNode& referenceNode,
                                                                       double pixelsPerInch, float heightInInch) {
    const bool horizontal = MeasurementDirectionExtensions::IsHorizontal(measurementDirection);
    // The absolute value drops the sign, so LeftOnly, RightOnly and Horizontal behave alike here.
    const int pixels = horizontal ? std::abs(mainNode.x - referenceNode.x) : std::abs(mainNode.y - referenceNode.y);
    const double distance = pixels / pixelsPerInch;
    const float threshold = (horizontal ? horizontalDistanceRatio : verticalDistanceRatio) * heightInInch;
    // With ratio 0.25 and height 60 the threshold is 15 inches. At 10 pixels per inch, 100 pixels
    // is inside, a following 160 signals, and 170 after that stays silent. Exactly 15 counts as
    // outside. A pair first seen outside stays NotReady and doesn't signal until it has been
    // inside.
    if (distance < threshold) {
        state = DistanceState::InsideRange;
    } else if (state == DistanceState::InsideRange) {
        state = DistanceState::OutsideRange;
        emitEvent.Publish(Unit{});
    }
}

}  // namespace Fizzmoor::Common
