#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bodytracking/ball/Dribble.h"
#include "bodytracking/ball/ObjectFlow.h"

namespace Lumo {

// Stateless steps of dribble detection.
struct DribbleDetectionUtils {
    // 0 for |ratio| < 0.05, +1 rising, -1 falling.
    static int RatioToDirection(double yChangeRatio);
    static double ComputeAverageBallSize(const std::vector<ObjectFlowItem>& items);
    static double ComputeBallRatioSpeed(const std::vector<ObjectFlowItem>& items, double avgBallSize);
    // (falling, rising) shares of the left hand; -1 where no hand was seen.
    static std::pair<double, double> ComputeLeftProbs(const std::vector<ObjectFlowItem>& items, double avgBallSize, double startGoingUpTime);
    static double ComputeEstKneeY(const std::vector<ObjectFlowItem>& items);
    static bool ComputeDribbleValid(const std::vector<ObjectFlowItem>& items, double estKneeY, bool shouldIgnoreKneeHeightForDribbleDetection);
    static DribbleType ComputeDribbleType(double leftDroppingProb, double leftGoingUpProb, double ballMoveRatioSpeed);
    // Ends, extends or starts the flow's dribble. Returns the ended dribble (Done), a newly opened
    // one (GoingUp), or none; an open dribble passed in is extended in place.
    static std::optional<Dribble> TryToGetDribbleFromBallFlow(const ObjectFlow& flow, Dribble* incompleteDribble, double curFrameTime,
                                                              std::int32_t& nextDribbleId, bool reverseLeftRight, bool shouldIgnoreKneeHeight);
};

}  // namespace Lumo
