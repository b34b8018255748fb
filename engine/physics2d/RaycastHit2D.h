#pragma once

#include <glm/vec2.hpp>

namespace engine {

class Collider2D;
class Rigidbody2D;

// Result of a 2D cast; `collider` is nullptr when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};
    float distance = 0.0f;
    // Of the cast's length, 0..1.
    float fraction = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
