#pragma once

#include <memory>

#include "bodytracking/records/History.h"
#include "bodytracking/records/PoseDetection.h"

namespace Lumo {

// Where a slot's chest is expected, as fractions of the frame width and height.
struct PlayerInfo {
    double normalizedXPosition = 0.5;
    double normalizedYPosition = 0.5;
};

// One entry of a slot's track.
struct PlayerPoseFlowItem {
    std::shared_ptr<PlayerPose> playerPose;
};

// The track of one player slot; the tracker keeps 3 seconds of it.
struct PlayerPoseFlow {
    static constexpr double kTimeWindow = 3;

    PlayerInfo playerInfo;
    History<PlayerPoseFlowItem> poseFlow{kTimeWindow};
};

}  // namespace Lumo
