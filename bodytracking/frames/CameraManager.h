#pragma once

#include "bodytracking/frames/ExternalTextureCamera.h"
#include "bodytracking/frames/PixelBufferCamera.h"

#include <memory>

namespace Lumo {

struct CameraManager {
    // At 30 frames per second, with the screen's current orientation.
    static std::unique_ptr<PixelBufferCamera> CreatePixelBufferCamera(int32_t w, int32_t h, bool isFrontCamera);
    static std::unique_ptr<ExternalTextureCamera> CreateExternalTextureCamera(int32_t w, int32_t h);
};

}  // namespace Lumo
