#include "bodytracking/frames/ExternalTextureCamera.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "platform/camera/RenderingPlugin.h"

#include <algorithm>

namespace Lumo {

ExternalTextureCamera::ExternalTextureCamera(int32_t width, int32_t height, int32_t fps)
    : TrovaCamera(width, height, fps) {}

ExternalTextureCamera::~ExternalTextureCamera() {
    if (!closed) Close();
}

std::shared_ptr<engine::Texture> ExternalTextureCamera::Open(PixelBufferDelegate) {
    camTexture = std::make_shared<engine::Texture>(std::max(1, targetWidth), std::max(1, targetHeight));
    return camTexture;
}

engine::Task<> ExternalTextureCamera::Run(engine::CancellationToken token) {
    const RenderingPlugin_RenderEvent renderEvent = GetRenderEventFunc();
    try {
        while (!token.IsCancellationRequested()) {
            if (renderEvent) renderEvent(kRenderEventId);
            co_await engine::NextFrame(token);
        }
    } catch (const engine::OperationCanceledException&) {
    }
    engine::LogInfo("Cancel Run Task");
}

}  // namespace Lumo
