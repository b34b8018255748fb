#pragma once

#include <opencv2/core/types.hpp>

#include <functional>
#include <optional>

namespace Fizzmoor::Common {

// Where a player's standing body is in world space: a rectangle whose bottom is the player's
// ground line and whose height is the standing height, centred on the world origin.
class IStandingHeightEstimator {
public:
    virtual ~IStandingHeightEstimator() = default;

    // Called with the pose index the first time a rectangle is produced.
    virtual std::function<void(int)>& didCalculateStandingHeight() = 0;
    virtual int poseIndex() const = 0;
    virtual void SetPoseIndex(int index) = 0;
    // Width = height x the aspect; none without an estimate.
    virtual std::optional<cv::Rect2f> GetPlayerStandingRect(float widthToHeightAspectRatio) = 0;
};

}  // namespace Fizzmoor::Common
