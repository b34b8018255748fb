#pragma once

#include <cstdint>

#include "bodytracking/world/PlayerStickCore.h"

namespace Lumo {

// A stick between two points on the line through two body nodes (ratio 0 at the start node, 1 at
// the end node).
class PlayerStick : public PlayerStickCore {
public:
    int32_t startNodeIndex = 0;
    int32_t endNodeIndex = 0;
    double startRatio = 0;
    double endRatio = 1;

    std::optional<cv::Point2d> GetPointWithRatio(const Pose& pose, double ratio) const;
    std::optional<cv::Point2d> GetStickStart(const Pose& pose) override { return GetPointWithRatio(pose, startRatio); }
    std::optional<cv::Point2d> GetStickEnd(const Pose& pose) override { return GetPointWithRatio(pose, endRatio); }
};

}  // namespace Lumo
