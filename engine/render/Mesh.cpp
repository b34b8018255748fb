/*
 * Checks mesh data for consistency and builds two unit shapes. The shapes leave vertex colours
 * empty.
 */
#include "engine/render/Mesh.h"

namespace engine {

// Code that looks up vertices, uv and colours by index relies on this check. An empty mesh passes.
bool Mesh::IsValid() const {
    if (triangles.size() % 3 != 0) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    if (!colors.empty() && colors.size() != vertices.size()) return false;
    for (uint32_t index : triangles) {
        if (index >= vertices.size()) return false;
    }
    return true;
}

Mesh Mesh::Quad() {
    Mesh mesh;
    mesh.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    // v is 0 at the top edge, matching images whose rows run top-down.
    mesh.uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    return mesh;
}

Mesh Mesh::Cube() {
    Mesh mesh;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // u must not be parallel to the normal, or the cross product below would be zero.
        const glm::vec3 u = glm::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // This choice makes u x v equal n, so the corners run counter-clockwise seen from outside.
        // For n = (1,0,0), u is (0,1,0), v is (0,0,1) and the first corner is (0.5,-0.5,-0.5).
        const glm::vec3 v = glm::cross(n, u);
        // Faces share no vertices, since each needs its own uv; base steps 0, 4, up to 20.
        const auto base = static_cast<uint32_t>(mesh.vertices.size());
        const glm::vec3 c = n * 0.5f;
        mesh.vertices.push_back(c - u * 0.5f - v * 0.5f);
        mesh.vertices.push_back(c + u * 0.5f - v * 0.5f);
        mesh.vertices.push_back(c + u * 0.5f + v * 0.5f);
        mesh.vertices.push_back(c - u * 0.5f + v * 0.5f);
        mesh.uv.insert(mesh.uv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

}  // namespace engine
