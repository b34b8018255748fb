#pragma once

#include "engine/render/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <memory>

namespace engine {

// Draws a mesh with its object's transform, unlit: texture (white when none) times vertex colour
// times `color`. Depth-tested against other meshes of the same camera unless `depthTest` is off.
// An invalid mesh is skipped.
class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Texture> texture;
    Color color = Color::White();
    bool depthTest = true;

    void Draw(DrawBatch& batch, const Camera& camera) override;
};

}  // namespace engine
