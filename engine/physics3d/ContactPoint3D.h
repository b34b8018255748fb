#pragma once

#include <glm/vec3.hpp>

namespace engine {

// One point of a 3D contact, seen from the collider receiving the callback.
struct ContactPoint3D {
    glm::vec3 point{0.0f};
    // Unit normal pointing from the other collider towards this one.
    glm::vec3 normal{0.0f};
    // Negative while the shapes overlap.
    float separation = 0.0f;
    // Impulse (N*s) the solver applied along the normal at this point in the step that reported it.
    float impulse = 0.0f;
};

}  // namespace engine
