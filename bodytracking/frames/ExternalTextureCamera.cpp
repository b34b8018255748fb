/*
 * A camera session whose Open only makes a texture, leaving the picture to the render events
 * issued by Run.
 */
#include "bodytracking/frames/ExternalTextureCamera.h"

#include <algorithm>
#include <utility>

namespace Lumo {

ExternalTextureCamera::ExternalTextureCamera(int32_t width, int32_t height, int32_t fps)
    : TrovaCamera(width, height, fps) {}

ExternalTextureCamera::~ExternalTextureCamera() {
    if (!closed) Close();
}

std::shared_ptr<engine::Texture> ExternalTextureCamera::Open(PixelBufferDelegate) {
    // At least 1 x 1, so a zero or negative target size still gives a usable texture.
    camTexture = std::make_shared<engine::Texture>(std::max(1, targetWidth), std::max(1, targetHeight));
    return camTexture;
}

engine::Task<> ExternalTextureCamera::Run(engine::CancellationToken token) {
    return RunRenderEvents(kRenderEventId, std::move(token));
}

}  // namespace Lumo
