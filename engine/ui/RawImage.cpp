/*
 * Draws one textured quad over the element's rectangle, or a coloured placeholder when the texture
 * is missing, logging that once per texture set.
 */
#include "engine/ui/RawImage.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

namespace engine::ui {

void RawImage::SetTexture(TextureRef texture) {
    // Compared before the move below; setting the same missing texture again doesn't repeat the
    // log.
    if (texture.id != texture_.id || texture.name != texture_.name) missingReported_ = false;
    texture_ = std::move(texture);
}

glm::vec2 RawImage::preferredSize() const {
    // Size of the visible region: a 256 wide texture shown from u 0 to 0.5 prefers 128.
    return {static_cast<float>(texture_.width) * (uvRect_.u1 - uvRect_.u0),
            static_cast<float>(texture_.height) * (uvRect_.v1 - uvRect_.v0)};
}

void RawImage::Populate(GraphicDrawContext& context) {
    UiDrawQuad quad = MakeQuad(context, rectTransform().rect());
    if (texture_.missing) {
        if (!missingReported_) {
            missingReported_ = true;
            LogError(fmt::format("[UI] Missing texture \"{}\" on \"{}\"; drawing a placeholder", texture_.name,
                                 gameObject().GetSceneObjectPath()));
        }
        quad.placeholder = true;
        // Only the colour is replaced; keeping the alpha lets the placeholder fade with the
        // element.
        quad.color = glm::vec4(glm::vec3(Image::kPlaceholderColor), quad.color.a);
    } else {
        quad.texture = texture_.id;
        quad.uv = uvRect_;
    }
    Emit(context, std::move(quad));
}

}  // namespace engine::ui
