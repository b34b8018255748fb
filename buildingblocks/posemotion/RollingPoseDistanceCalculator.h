#pragma once

#include "bodytracking/records/History.h"
#include "bodytracking/records/PoseNode.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "gameruntime/eventbus/MeasurementDirection.h"

#include <glm/vec3.hpp>

#include <variant>

namespace Fizzmoor::Common {

// Signals when one body point moves far enough along one single direction within a time window.
// The newest entry of `poseHistory` is the reference the distance is measured from; a movement
// against the direction moves the reference, one along it is tested against the threshold.
// Distances are pixels / pixels per inch, compared with a ratio of the standing height. Main thread.
class RollingPoseDistanceCalculator {
public:
    using Unit = std::monostate;

    RollingPoseDistanceCalculator(MeasurementDirection singleDirection, float rollingWindow,
                                  float horizontalDistanceRatio, float verticalDistanceRatio);

    // One message per signal.
    AsyncMessageBroker<Unit> emitEvent;
    // Recent nodes with their frame times, newest first; the front is the reference.
    Lumo::History<Lumo::PoseNode> poseHistory;
    float horizontalDistanceRatio;
    float verticalDistanceRatio;
    MeasurementDirection singleDirection;
    // Pixel positions of recent signals, newest first, same window.
    Lumo::History<glm::vec3> eventPosHistory;

    // One frame against the reference (the history must not be empty). Frames that moved faster
    // than 1.5 heights per second are dropped as tracking errors.
    void HandlePoseFrameForSingleDirectionalMovement(const Lumo::PoseNode& node, double pixelsPerInch,
                                                     float heightInInch, double frameTime);
    // Signals when `distanceInInch` reaches the threshold, unless it continues a movement that
    // already signalled within the window.
    void EmitEventForPoseNodeMovementIfNeeded(const Lumo::PoseNode& node, double distanceInInch, double pixelsPerInch,
                                              float heightInInch, double frameTime);

private:
    bool horizontal_;
    bool positive_;
    float Ratio() const { return horizontal_ ? horizontalDistanceRatio : verticalDistanceRatio; }
    int Coordinate(const Lumo::PoseNode& node) const { return horizontal_ ? node.x : node.y; }
};

}  // namespace Fizzmoor::Common
