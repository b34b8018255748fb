#pragma once

#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Fizzmoor::Slicing {

// A triangle mesh with per-vertex normals and texture coordinates, the form the slicer reads
// and writes. `normals` and `uv` are either empty or one entry per vertex.
struct SliceMesh {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> triangles;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;

    std::size_t TriangleCount() const { return triangles.size() / 3; }
    // False when an index is out of range, the triangle list is not a multiple of three, or the
    // normals or texture coordinates do not match the vertices.
    bool IsValid() const;

    static SliceMesh FromMesh(const engine::Mesh& mesh);
    engine::Mesh ToMesh() const;
};

}  // namespace Fizzmoor::Slicing
