#pragma once

#include <vector>

#include "bodytracking/records/NodeIndexWithRatio.h"
#include "bodytracking/world/PlayerStickCore.h"

namespace Lumo {

// A stick between two weighted points of body nodes.
class AdvancedPlayerStick : public PlayerStickCore {
public:
    std::vector<NodeIndexWithRatio> startPointDefinition;
    std::vector<NodeIndexWithRatio> endPointDefinition;

    std::optional<cv::Point2d> GetStickStart(const Pose& pose) override;
    std::optional<cv::Point2d> GetStickEnd(const Pose& pose) override;
};

}  // namespace Lumo
