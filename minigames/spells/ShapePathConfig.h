#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace Fizzmoor::Spells {

// The path of one spell shape: a polygon in the shape's local space, closed from the last vertex
// back to the first.
struct ShapePathConfig {
    std::vector<glm::vec2> vertices;
};

}  // namespace Fizzmoor::Spells
