#pragma once

#include <cstdint>
#include <memory>

#include "bodytracking/records/Pose.h"

namespace Lumo {

// A pose given to a player slot.
class PlayerPose {
public:
    std::shared_ptr<Pose> pose;  // may be null
    // Seconds since app start of the camera frame the pose was detected on.
    double frameTime = 0;
    std::int32_t playerIndex = 0;

    PlayerPose() = default;
    PlayerPose(std::shared_ptr<Pose> pose, double frameTime, std::int32_t playerIndex)
        : pose(std::move(pose)), frameTime(frameTime), playerIndex(playerIndex) {}
    virtual ~PlayerPose() = default;

    virtual std::shared_ptr<PlayerPose> Clone() const;
};

}  // namespace Lumo
