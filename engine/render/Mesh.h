#pragma once

#include "engine/render/Color.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// Triangle mesh data in local space. `uv` and `colors`, when not empty, have one entry per
// vertex; `triangles` holds three vertex indices per triangle (counter-clockwise seen from the
// front; both sides are drawn).
struct Mesh {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;

    // False when an index is out of range, the triangle list is not a multiple of three, or uv or
    // colours do not match the vertices.
    bool IsValid() const;
    void Clear() { *this = Mesh{}; }
    // A unit quad and a unit cube centred on the origin.
    static Mesh Quad();
    static Mesh Cube();
};

}  // namespace engine
