/*
 * Picks one agent's pose out of a detection and filters the requested nodes down to those usable
 * for that agent.
 */
#include "buildingblocks/followers/PoseDetectionExtensions.h"

#include "buildingblocks/followers/PoseNodeExtensions.h"
#include "gameruntime/definitions/PlayerExtensions.h"

namespace Fizzmoor::Common {

void PoseDetectionExtensions::GetValidatedPlayerPoseAndNode(const Lumo::PoseDetection& detection, Agent agent,
                                                            const std::vector<int>& nodeIndices,
                                                            std::shared_ptr<Lumo::PlayerPose>& playerPose,
                                                            std::map<int, std::shared_ptr<Lumo::PoseNode>>& nodes,
                                                            double maxPixelsPerInch) {
    // Both outputs are cleared before the early returns, so a caller reusing its variables never
    // sees the previous detection's pose or nodes.
    nodes = {};
    playerPose = nullptr;
    const int slot = PlayerExtensions::Index(agent);
    if (slot < 0) return;
    std::shared_ptr<Lumo::PlayerPose> candidate = detection.GetPlayerPose(slot);
    // The default limit is infinity, which no scale exceeds, so the size check is off unless a
    // caller sets it.
    if (!candidate || !candidate->pose || candidate->pose->pixelsPerInch > maxPixelsPerInch) return;
    // Set before the nodes are checked: a non-null pose with an empty table means the player is
    // present but no requested node passed.
    playerPose = candidate;
    for (int index : nodeIndices) {
        if (index < 0 || index >= Lumo::Pose::nodeNumber) continue;
        const std::shared_ptr<Lumo::PoseNode>& node = candidate->pose->nodes[static_cast<size_t>(index)];
        if (node && PoseNodeExtensions::IsDetectedAndValidForAgent(*node, agent, detection.frameSize)) nodes[index] = node;
    }
}

}  // namespace Fizzmoor::Common
