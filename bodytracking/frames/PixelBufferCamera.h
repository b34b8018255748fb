#pragma once

#include "bodytracking/frames/TrovaCamera.h"

namespace Lumo {

// A session fed by the library's pixel buffers through the frame callback.
class PixelBufferCamera : public TrovaCamera {
public:
    static constexpr int32_t kRenderEventId = 2;

    // Initialises the library, makes and configures its camera (front or rear, orientation).
    PixelBufferCamera(int32_t width, int32_t height, int32_t fps, bool isFrontCamera, int orientation);
    ~PixelBufferCamera() override;

    // Opens the camera with `callback` (may be empty), hands the texture to the render plugin and
    // starts the render loop. Null (logged) when the camera could not be opened.
    std::shared_ptr<engine::Texture> Open(PixelBufferDelegate callback) override;
    engine::Task<> Run(engine::CancellationToken token) override;

    // The function handed to the library: a null context, or one without a callback, is ignored.
    static void Trampoline(void* context, const uint8_t* buffer, int32_t width, int32_t height);
};

}  // namespace Lumo
