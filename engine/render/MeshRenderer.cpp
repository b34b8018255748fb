/*
 * Expands an indexed mesh into a flat list of world-space triangles and hands it to the draw
 * batch, redoing the work on each draw.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawBatch.h"

#include <vector>

namespace engine {

void MeshRenderer::Draw(DrawBatch& batch, const Camera&) {
    // The null test must come first. IsValid guarantees that the unchecked lookups below stay in
    // range.
    if (!mesh || mesh->triangles.empty() || !mesh->IsValid()) return;
    const glm::mat4& world = transform().localToWorldMatrix();
    std::vector<DrawVertex> vertices;
    // One output vertex per index, so shared vertices are repeated: a quad's 4 vertices become 6.
    vertices.reserve(mesh->triangles.size());
    for (uint32_t index : mesh->triangles) {
        const Color tint = mesh->colors.empty() ? color : mesh->colors[index] * color;
        const glm::vec2 uv = mesh->uv.empty() ? glm::vec2(0.0f) : mesh->uv[index];
        vertices.push_back({glm::vec3(world * glm::vec4(mesh->vertices[index], 1.0f)), uv, tint.ToRgba8()});
    }
    batch.AddTriangles(vertices.data(), vertices.size(), texture.get(), depthTest);
}

}  // namespace engine
