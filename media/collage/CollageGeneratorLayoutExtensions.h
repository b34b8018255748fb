#pragma once

#include "media/collage/ICollageGeneratorLayout.h"

namespace Fizzmoor::Common {

class CollageGeneratorLayoutExtensions {
public:
    // At the end of this frame, renders `collageCamera` once (orthographic size of the layout's
    // orientation) into a temporary target of `outputSize` and reads it back into a new texture.
    // The camera gets its own target back. Main thread.
    static engine::Task<std::shared_ptr<engine::Texture>> CaptureTexture(ICollageGeneratorLayout& collageLayout,
                                                                         std::pair<int, int> outputSize,
                                                                         engine::Camera& collageCamera);
    // Landscape 1920x1080, Portrait 1080x1920, Square 1080x1080, anything else 1080x1920.
    static std::pair<int, int> GetExportDimension(LayoutOrientation orientation);
};

}  // namespace Fizzmoor::Common
