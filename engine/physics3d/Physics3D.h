#pragma once

#include <glm/vec3.hpp>

namespace engine {

// Settings of the 3D physics world; process-wide, they outlive scenes. Main thread only.
class Physics3D {
public:
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& gravity);
    static void ResetSettings();
};

}  // namespace engine
