/*
 * Follows how far one node lies from another along an image direction and reports runs of that
 * offset. Whole-body movement cancels out in the subtraction, so only relative motion counts.
 */
#include "bodytracking/fitness/FitnessMoveTwoNodeOffsetEventEmitter.h"

#include "bodytracking/fitness/FitnessMoveNodeEventEmitter.h"
#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/records/Pose.h"

namespace Lumo {

void FitnessMoveTwoNodeOffsetEventEmitter::UpdatePose(const Pose& pose, double t) {
    signalHistory.UpdateCurrentFrameTime(t);
    const cv::Point2d p1 = PoseUtils::Node2PosPoint(*pose.nodes.at(static_cast<std::size_t>(nodeIndex1)));
    const cv::Point2d p2 = PoseUtils::Node2PosPoint(*pose.nodes.at(static_cast<std::size_t>(nodeIndex2)));
    if (p1.x < 0 || p2.x < 0) return;
    // For Up, node 1 at y 100 and node 2 at y 90 give d.y of -10 and a value of +10; raising node
    // 2 further makes it grow.
    const cv::Point2d d = p2 - p1;
    signalHistory.AddNewVal(FitnessMoveNodeEventEmitter::SignedCoordinate(d.x, d.y, direction), t);
    // Without a scale the value is still recorded, but no run is tracked.
    if (pixelPerInch == 0) return;
    const auto [has, step, previous] = signalHistory.GetCurrentValDiff();
    if (!has) return;
    if (const auto amplitude = DetectRun(step, previous, t, thresholdInInch)) {
        FitnessMoveEvent evt = CreateBaseEvent(FitnessMoveEventType::TwoNodeOffsetEvent);
        evt.twoNodeOffsetEventAmplitude = *amplitude;
        evt.twoNodeOffsetEventNodeIndex1 = nodeIndex1;
        evt.twoNodeOffsetEventNodeIndex2 = nodeIndex2;
        evt.twoNodeOffsetEventDirection = direction;
        EmitEventIfNeeded(std::move(evt));
    }
}

}  // namespace Lumo
