/*
 * Puts a picture into an image widget and fits the surrounding frame to the ratio given by the
 * view model. Widgets that are not set are skipped, so a partly wired view still stores the
 * picture.
 */
#include "media/collage/CollageDisplayView.h"

#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"

namespace Fizzmoor::Common {

void CollageDisplayView::SetTexture(std::shared_ptr<engine::Texture> newTexture,
                                    const CollageDisplayViewModel& viewModel) {
    if (engine::GameObject* border = borderDisplay.get()) border->SetActive(true);
    if (engine::ui::AspectRatioFitter* fitter = canvasAspectRatioFitter.get()) {
        fitter->SetAspectRatio(viewModel.widthToHeightAspectRatio);
    }
    shown_ = std::move(newTexture);
    if (engine::ui::RawImage* image = imageDisplay.get()) {
        // Reads shown_ because newTexture is empty after the move; a null picture gives the widget
        // an empty reference while the border stays on.
        image->SetTexture(shown_ ? engine::UiRenderer::TextureRefOf(shown_) : engine::ui::TextureRef{});
    }
}

}  // namespace Fizzmoor::Common
