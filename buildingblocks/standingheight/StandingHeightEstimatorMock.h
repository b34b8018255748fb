#pragma once

#include "buildingblocks/standingheight/IStandingHeightEstimator.h"

namespace Fizzmoor::Common {

// Answers with a fixed rectangle for any aspect; its callback and pose index are kept, never used.
class StandingHeightEstimatorMock : public IStandingHeightEstimator {
public:
    static const cv::Rect2f standingRect;

    std::function<void(int)>& didCalculateStandingHeight() override { return didCalculateStandingHeight_; }
    int poseIndex() const override { return poseIndex_; }
    void SetPoseIndex(int index) override { poseIndex_ = index; }
    std::optional<cv::Rect2f> GetPlayerStandingRect(float) override { return standingRect; }

private:
    std::function<void(int)> didCalculateStandingHeight_;
    int poseIndex_ = 0;
};

}  // namespace Fizzmoor::Common
