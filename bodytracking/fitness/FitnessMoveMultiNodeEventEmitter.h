/*
 * Declares the emitter whose threshold applies to the nodes' total movement, not to each node's
 * own.
 */
#pragma once

#include <vector>

#include "bodytracking/fitness/FitnessMoveEventEmitter.h"

namespace Lumo {

// Several nodes' coordinates in one direction, summed.
class FitnessMoveMultiNodeEventEmitter : public FitnessMoveEventEmitter {
public:
    std::vector<int> nodeIndexes;
    FitnessMoveEventDirection direction;
    double thresholdInInch;
    // Parallel to nodeIndexes: entry i belongs to node i of that list, so both must keep the same
    // length and order.
    std::vector<SignalHistory> nodeSignalHistoryList;

    // Sized from the member because the parameter has been moved from by then; nodeIndexes must
    // stay declared before the histories.
    FitnessMoveMultiNodeEventEmitter(std::shared_ptr<FitnessMoveEventPool> eventPool, std::string eventTag, std::vector<int> nodeIndexes,
                                     FitnessMoveEventDirection direction, double thresholdInInch)
        : FitnessMoveEventEmitter(std::move(eventPool), std::move(eventTag)),
          nodeIndexes(std::move(nodeIndexes)),
          direction(direction),
          thresholdInInch(thresholdInInch),
          nodeSignalHistoryList(this->nodeIndexes.size(), SignalHistory(3.0)) {}

    void UpdatePose(const Pose& pose, double frameTime) override;
};

}  // namespace Lumo
