#pragma once

#include <optional>

#include <glm/vec2.hpp>

#include "bodytracking/ball/ObjectFlow.h"

namespace Lumo {

// The detection manager's per-frame ball event.
class BallFlowDetection {
public:
    std::optional<ObjectFlow> majorBallFlow;
    // Process-frame width and height.
    glm::vec2 frameSize{0, 0};
    double frameTime = 0;
};

}  // namespace Lumo
