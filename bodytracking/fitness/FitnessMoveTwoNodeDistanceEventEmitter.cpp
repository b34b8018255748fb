/*
 * Follows the distance between two nodes and reports runs of it growing or shrinking. The distance
 * is negated for shrinking, so both cases reach DetectRun as positive steps. Moving both nodes
 * together changes nothing here.
 */
#include "bodytracking/fitness/FitnessMoveTwoNodeDistanceEventEmitter.h"

#include <cmath>

#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/records/Pose.h"

namespace Lumo {

void FitnessMoveTwoNodeDistanceEventEmitter::UpdatePose(const Pose& pose, double t) {
    signalHistory.UpdateCurrentFrameTime(t);
    const cv::Point2d p1 = PoseUtils::Node2PosPoint(*pose.nodes.at(static_cast<std::size_t>(nodeIndex1)));
    const cv::Point2d p2 = PoseUtils::Node2PosPoint(*pose.nodes.at(static_cast<std::size_t>(nodeIndex2)));
    // A negative x on either point skips the frame: no value is added and an open run simply
    // waits.
    if (p1.x < 0 || p2.x < 0) return;
    const double distance = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // For Decrease, closing from 50 to 45 pixels goes from -50 to -45, a step of +5. Any other
    // enum value gives a constant 0 and so no run.
    const double value = direction == FitnessMoveEventValueDirection::Increase   ? distance
                         : direction == FitnessMoveEventValueDirection::Decrease ? -distance
                                                                                 : 0.0;
    signalHistory.AddNewVal(value, t);
    if (pixelPerInch == 0) return;
    const auto [has, step, previous] = signalHistory.GetCurrentValDiff();
    if (!has) return;
    if (const auto amplitude = DetectRun(step, previous, t, thresholdInInch)) {
        FitnessMoveEvent evt = CreateBaseEvent(FitnessMoveEventType::TwoNodeDistanceEvent);
        evt.twoNodeDistanceEventAmplitude = *amplitude;
        evt.twoNodeDistanceEventNodeIndex1 = nodeIndex1;
        evt.twoNodeDistanceEventNodeIndex2 = nodeIndex2;
        evt.twoNodeDistanceEventDirection = direction;
        EmitEventIfNeeded(std::move(evt));
    }
}

}  // namespace Lumo
