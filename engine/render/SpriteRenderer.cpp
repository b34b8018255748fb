/*
 * Places the sprite's rectangle around its pivot, moves the corners to world space and adds one
 * textured quad.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawBatch.h"

namespace engine {

void SpriteRenderer::Draw(DrawBatch& batch, const Camera&) {
    if (!sprite || color.a <= 0.0f) return;
    const glm::vec2 size = sprite->size();
    // Puts the pivot at the object's origin: a 2 x 1 sprite with pivot 0.5, 0.5 starts at (-1,
    // -0.5).
    const glm::vec2 origin = -sprite->pivot() * size;
    const glm::mat4& world = transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(world * glm::vec4(origin.x + x, origin.y + y, 0.0f, 1.0f)); };
    const glm::vec3 corners[4] = {at(0, 0), at(size.x, 0), at(size.x, size.y), at(0, size.y)};
    const Texture& texture = *sprite->texture();
    const glm::vec4& r = sprite->rect();
    glm::vec4 uv(r.x / texture.width(), r.y / texture.height(), (r.x + r.z) / texture.width(),
                 (r.y + r.w) / texture.height());
    // Flipping swaps texture coordinates only, so the quad and its pivot stay in place.
    if (flipX) std::swap(uv.x, uv.z);
    if (flipY) std::swap(uv.y, uv.w);
    batch.AddQuad(corners, uv, color, sprite->texture().get());
}

}  // namespace engine
