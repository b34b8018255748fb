#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace Fizzmoor::Common {

// The path of one traced shape of the spells game (a data asset): the points a traceable shape
// lays its nodes along, in order.
struct ShapePathConfig {
    std::vector<glm::vec2> vertices;
};

}  // namespace Fizzmoor::Common
