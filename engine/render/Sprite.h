#pragma once

#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

// A rectangle of a texture drawn as a quad: `rect` in texture pixels from the top-left, `pivot`
// 0..1 from the rectangle's bottom-left, `pixelsPerUnit` texture pixels per world unit.
class Sprite {
public:
    // The whole texture, pivot at the centre, 100 pixels per unit. A null texture draws as the
    // placeholder.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const glm::vec4& rect,
                                          const glm::vec2& pivot, float pixelsPerUnit = 100.0f);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // x, y, width, height.
    const glm::vec4& rect() const { return rect_; }
    const glm::vec2& pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // World size at scale 1.
    glm::vec2 size() const { return glm::vec2(rect_.z, rect_.w) / pixelsPerUnit_; }
    std::string name;

private:
    std::shared_ptr<Texture> texture_;
    glm::vec4 rect_{0.0f};
    glm::vec2 pivot_{0.5f};
    float pixelsPerUnit_ = 100.0f;
};

}  // namespace engine
