/*
 * Builds sprites over a shared texture, with the placeholder standing in for a null one. The short
 * form works out the full rectangle and passes it to the long one.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    if (!texture) texture = Texture::MakePlaceholder();
    const glm::vec4 rect(0, 0, texture->width(), texture->height());
    return Create(std::move(texture), rect, glm::vec2(0.5f));
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const glm::vec4& rect, const glm::vec2& pivot,
                                       float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture_ = texture ? std::move(texture) : Texture::MakePlaceholder();
    sprite->rect_ = rect;
    sprite->pivot_ = pivot;
    // The floor keeps size() from dividing by zero or a negative number.
    sprite->pixelsPerUnit_ = std::max(pixelsPerUnit, 1e-4f);
    sprite->name = sprite->texture_->name();
    return sprite;
}

}  // namespace engine
