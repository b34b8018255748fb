/*
 * Declares the single-node emitter and the sign convention that the multi-node and offset emitters
 * reuse.
 */
#pragma once

#include "bodytracking/fitness/FitnessMoveEventEmitter.h"
#include "bodytracking/records/PoseNode.h"

namespace Lumo {

// One node's coordinate in a direction.
class FitnessMoveNodeEventEmitter : public FitnessMoveEventEmitter {
public:
    // Index into Pose::nodes; UpdatePose looks it up with at(), which throws when it is out of
    // range.
    int nodeIndex;
    FitnessMoveEventDirection direction;
    // A run must exceed this; one that just equals it emits nothing.
    double thresholdInInch;

    FitnessMoveNodeEventEmitter(std::shared_ptr<FitnessMoveEventPool> eventPool, std::string eventTag, int nodeIndex,
                                FitnessMoveEventDirection direction, double thresholdInInch)
        : FitnessMoveEventEmitter(std::move(eventPool), std::move(eventTag)),
          nodeIndex(nodeIndex),
          direction(direction),
          thresholdInInch(thresholdInInch) {}

    // Up -y, Down y, Left -x, Right x.
    static double SignedCoordinate(double x, double y, FitnessMoveEventDirection direction);
    void UpdatePose(const Pose& pose, double frameTime) override;
};

}  // namespace Lumo
