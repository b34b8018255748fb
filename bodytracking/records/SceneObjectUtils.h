#pragma once

#include <glm/vec3.hpp>

namespace Lumo {

// Small helpers for the scene objects that show the camera picture.
class SceneObjectUtils {
public:
    // x = -|x| when mirrored, +|x| otherwise; y and z unchanged.
    static glm::vec3 LocalScaleForMirror(glm::vec3 scale, bool shouldMirror);
};

}  // namespace Lumo
