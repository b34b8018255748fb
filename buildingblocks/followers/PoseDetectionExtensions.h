#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "gameruntime/definitions/Agent.h"

#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

class PoseDetectionExtensions {
public:
    // `playerPose` is the agent's pose when present and not scaled above `maxPixelsPerInch`, else
    // null (Environment finds none). `nodes` is always a new table (node index -> node): with a
    // pose, each listed index whose node is detected on the agent's half of the frame. The listed
    // indexes must be distinct.
    static void GetValidatedPlayerPoseAndNode(const Lumo::PoseDetection& detection, Agent agent,
                                              const std::vector<int>& nodeIndices,
                                              std::shared_ptr<Lumo::PlayerPose>& playerPose,
                                              std::map<int, std::shared_ptr<Lumo::PoseNode>>& nodes,
                                              double maxPixelsPerInch = std::numeric_limits<double>::infinity());
};

}  // namespace Fizzmoor::Common
