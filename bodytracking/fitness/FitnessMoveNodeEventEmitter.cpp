/*
 * Follows one node's coordinate along a direction and reports each long enough run. The coordinate
 * is signed so that movement in the wanted direction always grows, which is the only kind of step
 * DetectRun accumulates.
 */
#include "bodytracking/fitness/FitnessMoveNodeEventEmitter.h"

#include "bodytracking/records/Pose.h"

namespace Lumo {

// For Up, moving from y 100 to 98 turns -100 into -98, a step of +2.
double FitnessMoveNodeEventEmitter::SignedCoordinate(double x, double y, FitnessMoveEventDirection direction) {
    switch (direction) {
    case FitnessMoveEventDirection::Up: return -y;
    case FitnessMoveEventDirection::Down: return y;
    case FitnessMoveEventDirection::Left: return -x;
    case FitnessMoveEventDirection::Right: return x;
    }
    return 0;
}

void FitnessMoveNodeEventEmitter::UpdatePose(const Pose& pose, double t) {
    const PoseNode& node = *pose.nodes.at(static_cast<std::size_t>(nodeIndex));
    // A missed node leaves both the history and any open run untouched.
    if (!node.isDetected) return;
    signalHistory.UpdateCurrentFrameTime(t);
    signalHistory.AddNewVal(SignedCoordinate(node.x, node.y, direction), t);
    // Checked after the value is stored, so the history fills even without a scale, while
    // DetectRun never divides by zero.
    if (pixelPerInch == 0) return;
    const auto [has, step, previous] = signalHistory.GetCurrentValDiff();
    if (!has) return;
    if (const auto amplitude = DetectRun(step, previous, t, thresholdInInch)) {
        FitnessMoveEvent evt = CreateBaseEvent(FitnessMoveEventType::NodeEvent);
        evt.nodeEventAmplitude = *amplitude;
        evt.nodeEventNodeIndex = nodeIndex;
        evt.nodeEventDirection = direction;
        EmitEventIfNeeded(std::move(evt));
    }
}

}  // namespace Lumo
