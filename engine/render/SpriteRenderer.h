#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace engine {

// Draws a sprite as a quad in its object's x-y plane, tinted by `color` and mirrored by the flip
// flags. No sprite draws nothing.
class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    // World size at the object's scale 1; (0, 0) with no sprite.
    glm::vec2 size() const { return sprite ? sprite->size() : glm::vec2(0.0f); }

    void Draw(DrawBatch& batch, const Camera& camera) override;
};

}  // namespace engine
