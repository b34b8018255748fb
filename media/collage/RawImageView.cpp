/*
 * Stores a picture and passes it to the image widget if one is set; a null picture gives the
 * widget an empty reference.
 */
#include "media/collage/RawImageView.h"

#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"

namespace Fizzmoor::Common {

void RawImageView::SetTexture(std::shared_ptr<engine::Texture> value) {
    currentCollage = std::move(value);
    if (engine::ui::RawImage* image = imageView.get()) {
        image->SetTexture(currentCollage ? engine::UiRenderer::TextureRefOf(currentCollage) : engine::ui::TextureRef{});
    }
}

}  // namespace Fizzmoor::Common
