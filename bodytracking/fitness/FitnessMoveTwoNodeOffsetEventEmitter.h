/*
 * Declares the offset emitter, which measures along one axis only and ignores the other.
 */
#pragma once

#include "bodytracking/fitness/FitnessMoveEventEmitter.h"

namespace Lumo {

// The offset node2 - node1 in a direction.
class FitnessMoveTwoNodeOffsetEventEmitter : public FitnessMoveEventEmitter {
public:
    // The reference node. Swapping the two flips the offset's sign, so the emitter would then
    // report the opposite movement.
    int nodeIndex1;
    int nodeIndex2;
    FitnessMoveEventDirection direction;
    // Inches the offset must change by in one run, exceeded and not merely reached.
    double thresholdInInch;

    FitnessMoveTwoNodeOffsetEventEmitter(std::shared_ptr<FitnessMoveEventPool> eventPool, std::string eventTag, int nodeIndex1,
                                         int nodeIndex2, FitnessMoveEventDirection direction, double thresholdInInch)
        : FitnessMoveEventEmitter(std::move(eventPool), std::move(eventTag)),
          nodeIndex1(nodeIndex1),
          nodeIndex2(nodeIndex2),
          direction(direction),
          thresholdInInch(thresholdInInch) {}

    void UpdatePose(const Pose& pose, double frameTime) override;
};

}  // namespace Lumo
