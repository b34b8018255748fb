#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/hands/HandPose.h"

namespace Lumo {

// The hands found in one process frame.
class HandPoseDetection {
public:
    glm::vec2 frameSize{0, 0};
    std::vector<HandPose> hands;
};

}  // namespace Lumo
