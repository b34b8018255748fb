#pragma once

#include "bodytracking/records/PoseNode.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "gameruntime/eventbus/MeasurementDirection.h"

#include <cstdint>
#include <variant>

namespace Fizzmoor::Common {

// Signals when a body point leaves the range around a reference body point of the same player,
// after having been inside it. Distances in inches against a ratio of the standing height. Main
// thread.
class RelativePoseDistanceCalculator {
public:
    using Unit = std::monostate;

    enum class DistanceState : int32_t { NotReady = 0, InsideRange = 1, OutsideRange = 2 };

    RelativePoseDistanceCalculator(MeasurementDirection measurementDirection, float horizontalDistanceRatio,
                                   float verticalDistanceRatio);

    // One message per exit from the range.
    AsyncMessageBroker<Unit> emitEvent;
    DistanceState state = DistanceState::NotReady;
    float horizontalDistanceRatio;
    float verticalDistanceRatio;
    MeasurementDirection measurementDirection;

    void CalculateDistanceBetweenPoseNodes(const Lumo::PoseNode& mainNode, const Lumo::PoseNode& referenceNode,
                                           double pixelsPerInch, float heightInInch);
};

}  // namespace Fizzmoor::Common
