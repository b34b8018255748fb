#pragma once

#include "engine/anim/TweenAnimation.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

// A tween animation that moves its object through `waypoints` (after its current position) over
// `duration` seconds at an even speed along the path.
class TweenPath : public TweenAnimation {
public:
    std::vector<glm::vec3> waypoints;
    float duration = 1.0f;
    // Waypoints in the parent's space instead of the world's.
    bool local = false;

    TweenPath();
};

}  // namespace engine
