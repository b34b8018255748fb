#pragma once

#include <memory>
#include <optional>

#include "bodytracking/ball/ObjectDetection.h"
#include "bodytracking/records/PlayerPose.h"

namespace Lumo {

// One sighting of a tracked object.
struct ObjectFlowItem {
    struct PlayerInfo {
        std::shared_ptr<PlayerPose> playerPose;
    };

    double frameTime = 0;
    ObjectDetection detection;
    // Positive when the object moved up since the previous item, in object widths.
    double yChangeRatio = 0;
    std::optional<PlayerInfo> playerInfo;
};

}  // namespace Lumo
