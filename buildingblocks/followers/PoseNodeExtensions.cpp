/*
 * Compares a detected node's x, taken as a fraction of the frame width, with 0.5, so the result
 * does not depend on resolution.
 */
#include "buildingblocks/followers/PoseNodeExtensions.h"

namespace Fizzmoor::Common {

bool PoseNodeExtensions::IsDetectedAndValidForAgent(const Lumo::PoseNode& node, Agent agent, glm::vec2 referenceFrame) {
    if (!node.isDetected) return false;
    const double fraction = static_cast<double>(node.x) / static_cast<double>(referenceFrame.x);
    return agent == Agent::PlayerOne ? fraction <= 0.5 : fraction >= 0.5;
}

}  // namespace Fizzmoor::Common
