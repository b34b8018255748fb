/*
 * Measures the distance between two points each frame and raises an event when it crosses the
 * threshold in the chosen direction. The stored state makes this fire once per crossing: the
 * distance must return to the other side before it can fire again.
 */
#include "buildingblocks/behaviours/DistanceMeasurer.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

void DistanceMeasurer::OnFrame() {
    if (!startPoint || !endPoint) return;
    const glm::vec3 d = endPoint->transform().position() - startPoint->transform().position();
    magnitude = glm::length(d);
    xMagnitude = std::fabs(d.x);
    yMagnitude = std::fabs(d.y);
    // The measured values above stay current during a cooldown, but the state does not, so a
    // crossing out and back within it goes unnoticed.
    if (!shouldTriggerEvent || engine::Time::time() < nextEventTime) return;
    const float distance = measurementDirection == MeasurementDirection::XOnly   ? xMagnitude
                           : measurementDirection == MeasurementDirection::YOnly ? yMagnitude
                                                                                 : magnitude;
    bool fire = false;
    switch (comparisonOperator) {
        case ComparisonOperator::GreaterThan:
            // With a threshold of 5, a distance of 4 arms the trigger and the next 5 or more fires
            // it.
            if (distance < threshold) {
                state = DistanceState::InsideRange;
            } else if (state == DistanceState::InsideRange) {
                state = DistanceState::OutsideRange;
                fire = true;
            }
            break;
        case ComparisonOperator::LessThan:
            // The mirror case: 6 arms, then 5 or less fires.
            if (distance > threshold) {
                state = DistanceState::OutsideRange;
            } else if (state == DistanceState::OutsideRange) {
                state = DistanceState::InsideRange;
                fire = true;
            }
            break;
        default:
            throw std::out_of_range("DistanceMeasurer: comparison operator " +
                                    std::to_string(static_cast<int>(comparisonOperator)));
    }
    if (!fire) return;
    onPassThreshold.Invoke(distance);
    nextEventTime = engine::Time::time() + eventCooldown;
}

}  // namespace Fizzmoor::Common
