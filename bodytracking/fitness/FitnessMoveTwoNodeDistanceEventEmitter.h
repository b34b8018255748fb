/*
 * Declares the distance emitter, which suits limbs opening or closing whatever their angle in the
 * image.
 */
#pragma once

#include "bodytracking/fitness/FitnessMoveEventEmitter.h"

namespace Lumo {

// The distance |node2 - node1| growing (Increase) or shrinking (Decrease).
class FitnessMoveTwoNodeDistanceEventEmitter : public FitnessMoveEventEmitter {
public:
    // The order of the two nodes does not affect the distance, only how the event lists them.
    int nodeIndex1;
    int nodeIndex2;
    FitnessMoveEventValueDirection direction;
    // In inches of change in distance during one run, not the distance itself.
    double thresholdInInch;

    FitnessMoveTwoNodeDistanceEventEmitter(std::shared_ptr<FitnessMoveEventPool> eventPool, std::string eventTag, int nodeIndex1,
                                           int nodeIndex2, FitnessMoveEventValueDirection direction, double thresholdInInch)
        : FitnessMoveEventEmitter(std::move(eventPool), std::move(eventTag)),
          nodeIndex1(nodeIndex1),
          nodeIndex2(nodeIndex2),
          direction(direction),
          thresholdInInch(thresholdInInch) {}

    void UpdatePose(const Pose& pose, double frameTime) override;
};

}  // namespace Lumo
