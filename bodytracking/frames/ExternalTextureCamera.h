#pragma once

#include "bodytracking/frames/TrovaCamera.h"

namespace Lumo {

// A session whose texture is filled by the render plugin alone; it never opens the library.
class ExternalTextureCamera : public TrovaCamera {
public:
    static constexpr int32_t kRenderEventId = 1;

    ExternalTextureCamera(int32_t width, int32_t height, int32_t fps);
    ~ExternalTextureCamera() override;

    // Ignores the callback; a new target-sized texture bound to no native texture.
    std::shared_ptr<engine::Texture> Open(PixelBufferDelegate callback) override;
    // The render-event loop (Open does not start it).
    engine::Task<> Run(engine::CancellationToken token) override;
};

}  // namespace Lumo
