/*
 * Adds up the steps of several nodes and looks for runs in that sum. Each node keeps its own
 * history for its step; the base class then treats the total as one measure. A node can therefore
 * drop out of a frame while the others carry the run on.
 */
#include "bodytracking/fitness/FitnessMoveMultiNodeEventEmitter.h"

#include "bodytracking/fitness/FitnessMoveNodeEventEmitter.h"
#include "bodytracking/records/Pose.h"

namespace Lumo {

void FitnessMoveMultiNodeEventEmitter::UpdatePose(const Pose& pose, double t) {
    signalHistory.UpdateCurrentFrameTime(t);
    double sum = 0;
    bool reported = false;
    double previous = 0;
    for (std::size_t i = 0; i < nodeIndexes.size(); ++i) {
        const PoseNode& node = *pose.nodes.at(static_cast<std::size_t>(nodeIndexes[i]));
        // A node missing from this pose contributes nothing.
        if (!node.isDetected) continue;
        SignalHistory& history = nodeSignalHistoryList[i];
        history.UpdateCurrentFrameTime(t);
        history.AddNewVal(FitnessMoveNodeEventEmitter::SignedCoordinate(node.x, node.y, direction), t);
        const auto [has, step, previousTime] = history.GetCurrentValDiff();
        if (!has) continue;
        // The first node in list order that has a step supplies the time at which a new run
        // starts.
        if (!reported) previous = previousTime;
        reported = true;
        sum += step;
    }
    if (!reported) return;
    // Stores the summed step, not a position, unlike the single-node emitter's history.
    signalHistory.AddNewVal(sum, t);
    if (pixelPerInch == 0) return;
    // Six nodes rising 7 pixels each at 1 pixel per inch add 42 inches to the run.
    if (const auto amplitude = DetectRun(sum, previous, t, thresholdInInch)) {
        FitnessMoveEvent evt = CreateBaseEvent(FitnessMoveEventType::MultiNodeEvent);
        evt.multiNodeEventAmplitude = *amplitude;
        evt.multiNodeEventNodeIndexes.assign(nodeIndexes.begin(), nodeIndexes.end());
        evt.multiNodeEventDirection = direction;
        EmitEventIfNeeded(std::move(evt));
    }
}

}  // namespace Lumo
