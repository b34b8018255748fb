#pragma once

#include <glm/vec2.hpp>

namespace engine {

// One point of a 2D contact, seen from the collider receiving the callback.
struct ContactPoint2D {
    // World position.
    glm::vec2 point{0.0f};
    // Unit surface normal, pointing from the other collider towards this one.
    glm::vec2 normal{0.0f};
    // Impulse (N*s) the solver applied along the normal at this point in the step that reported it;
    // 0 for triggers and disabled contacts.
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    // Negative while the shapes overlap.
    float separation = 0.0f;
};

}  // namespace engine
