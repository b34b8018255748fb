#pragma once

#include <glm/glm.hpp>

#include <cmath>

namespace Fizzmoor::Slicing {

// A cutting plane in mesh space: points p with dot(normal, p) + distance == 0. The normal
// points to the positive side.
struct SlicePlane {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    // The plane through `point` with the normalised `normal` (a zero or non-finite normal stays as
    // given, and IsUsable() is false).
    static SlicePlane Through(glm::vec3 point, glm::vec3 normal) {
        const float length = glm::length(normal);
        const glm::vec3 unit = (length > 0.0f && std::isfinite(length)) ? normal / length : normal;
        return SlicePlane{unit, -glm::dot(unit, point)};
    }
    float SignedDistance(glm::vec3 point) const { return glm::dot(normal, point) + distance; }
    SlicePlane Flipped() const { return SlicePlane{-normal, -distance}; }
    bool IsUsable() const {
        const float length = glm::length(normal);
        return length > 0.0f && std::isfinite(length) && std::isfinite(distance);
    }
};

}  // namespace Fizzmoor::Slicing
