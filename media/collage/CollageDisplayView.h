#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"
#include "media/collage/CollageDisplayViewModel.h"

#include <memory>

namespace engine {
class Texture;
}

namespace Fizzmoor::Common {

// Shows a finished collage picture in a frame at the picture's aspect ratio. Main thread.
class CollageDisplayView : public engine::Component {
public:
    engine::Ref<engine::ui::AspectRatioFitter> canvasAspectRatioFitter;
    engine::Ref<engine::GameObject> borderDisplay;
    engine::Ref<engine::ui::RawImage> imageDisplay;

    // Shows the border, sets the fitter's ratio and shows the picture (kept alive by the view).
    void SetTexture(std::shared_ptr<engine::Texture> newTexture, const CollageDisplayViewModel& viewModel);

private:
    std::shared_ptr<engine::Texture> shown_;
};

}  // namespace Fizzmoor::Common
