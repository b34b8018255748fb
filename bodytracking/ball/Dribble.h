#pragma once

#include <cstdint>
#include <vector>

#include "bodytracking/ball/DribbleDetectionState.h"
#include "bodytracking/ball/DribbleType.h"
#include "bodytracking/ball/ObjectFlowItem.h"

namespace Lumo {

// One bounce of a dribbled ball, open while it rises, summarised when it ends.
class Dribble {
public:
    std::int32_t id = 0;
    // Newest first.
    std::vector<ObjectFlowItem> items;
    ObjectFlowItem nextItem;
    ObjectFlowItem prevItem;
    DribbleDetectionState state = DribbleDetectionState::GoingUp;
    double startGoingUpTime = 0;
    std::int32_t flowId = 0;
    double flowMoveRate = 0;
    double estKneeY = 0;
    std::int32_t playerIndex = 0;
    double avgBallSize = 0;
    // Ball sizes per second, positive to the right of the image.
    double ballMoveRatioSpeed = 0;
    DribbleType type = DribbleType::Unknown;
    // Share of the left hand near the ball, 0 to 1, or -1 when nothing was seen.
    double leftDroppingProb = -1;
    double leftGoingUpProb = -1;

    // The player most often attached to the items (none counts as slot 0; ties: first met).
    void ComputeInfoInDroppingPhase();
    void Summarize(bool reverseLeftRight);
};

}  // namespace Lumo
