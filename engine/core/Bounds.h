#pragma once

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box in world space, as centre and extents (half the size). Contains and
// Intersects include the faces.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    Bounds() = default;
    Bounds(const glm::vec3& centerIn, const glm::vec3& size) : center(centerIn), extents(size * 0.5f) {}

    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    void SetMinMax(const glm::vec3& low, const glm::vec3& high) {
        center = (low + high) * 0.5f;
        extents = (high - low) * 0.5f;
    }
    bool Contains(const glm::vec3& point) const {
        return glm::all(glm::lessThanEqual(min(), point)) && glm::all(glm::lessThanEqual(point, max()));
    }
    bool Intersects(const Bounds& other) const {
        return glm::all(glm::lessThanEqual(min(), other.max())) && glm::all(glm::lessThanEqual(other.min(), max()));
    }
    bool operator==(const Bounds& other) const = default;
};

}  // namespace engine
