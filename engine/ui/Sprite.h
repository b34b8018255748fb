#pragma once

#include "engine/ui/TextureRef.h"
#include "engine/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine::ui {

// A picture: a region of a texture. Shared, immutable once made.
struct Sprite {
    std::string name;
    TextureRef texture;
    UiUvRect uv;              // region of the texture
    glm::vec2 size{0.0f};     // region size in texture pixels
    float pixelsPerUnit = 100.0f;

    // The whole texture as one sprite.
    static std::shared_ptr<const Sprite> FromTexture(std::string name, const TextureRef& texture) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = std::move(name);
        sprite->texture = texture;
        sprite->size = {static_cast<float>(texture.width), static_cast<float>(texture.height)};
        return sprite;
    }
    // What a loader hands out for a picture it could not find.
    static std::shared_ptr<const Sprite> Missing(std::string name) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = TextureRef::Missing(name);
        sprite->name = std::move(name);
        return sprite;
    }
    bool missing() const { return texture.missing; }
};

}  // namespace engine::ui
