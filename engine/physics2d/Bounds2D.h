#pragma once

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned rectangle in world space.
struct Bounds2D {
    glm::vec2 center{0.0f};
    glm::vec2 extents{0.0f};  // half the size

    glm::vec2 min() const { return center - extents; }
    glm::vec2 max() const { return center + extents; }
    glm::vec2 size() const { return extents * 2.0f; }
    bool Contains(const glm::vec2& point) const {
        return glm::all(glm::lessThanEqual(glm::abs(point - center), extents));
    }
    // The point of the rectangle nearest `point` (itself when inside).
    glm::vec2 ClosestPoint(const glm::vec2& point) const { return glm::clamp(point, min(), max()); }
};

}  // namespace engine
