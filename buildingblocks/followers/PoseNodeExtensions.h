#pragma once

#include "bodytracking/records/PoseNode.h"
#include "gameruntime/definitions/Agent.h"

#include <glm/vec2.hpp>

namespace Fizzmoor::Common {

class PoseNodeExtensions {
public:
    // Detected and on the agent's half of the frame: x / width <= 0.5 for PlayerOne, >= 0.5 for
    // any other agent (the middle counts for both).
    static bool IsDetectedAndValidForAgent(const Lumo::PoseNode& node, Agent agent, glm::vec2 referenceFrame);
};

}  // namespace Fizzmoor::Common
