/*
 * Configures the native camera in the constructor, then Open connects it: frames come back through
 * Trampoline to the caller's callback, while the texture goes to the render plugin, which gets one
 * render event per engine frame. The context given to the library is a raw pointer to the object
 * in callbackHandle, so that object has to stay put until Close.
 */
#include "bodytracking/frames/PixelBufferCamera.h"

#include "engine/base/Log.h"
#include "platform/camera/RenderingPlugin.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Lumo {

PixelBufferCamera::PixelBufferCamera(int32_t width, int32_t height, int32_t fps, bool isFrontCamera, int orientation)
    : TrovaCamera(width, height, fps) {
    bridge.InitBridge();
    // At least 1 x 1, even for a zero or negative target size; Open resizes it once the library
    // reports a size.
    camTexture = std::make_shared<engine::Texture>(std::max(1, targetWidth), std::max(1, targetHeight));
    bridge.CreateCamera();
    bridge.SetPreviewSize(width, height);
    bridge.SetIsFrontCamera(isFrontCamera ? 1 : 0);
    bridge.SetTargetFps(fps);
    bridge.SetIsHandleOrientation(1);
    SetScreenOrientation(orientation);
}

PixelBufferCamera::~PixelBufferCamera() {
    // Close sets closed, which keeps the base destructor from closing a second time.
    if (!closed) Close();
}

void PixelBufferCamera::Trampoline(void* context, const uint8_t* buffer, int32_t width, int32_t height) {
    if (!context) return;
    auto* callback = static_cast<PixelBufferDelegate*>(context);
    if (*callback) (*callback)(buffer, width, height);
}

std::shared_ptr<engine::Texture> PixelBufferCamera::Open(PixelBufferDelegate callback) {
    void* context = nullptr;
    if (callback) {
        callbackHandle = std::make_unique<PixelBufferDelegate>(std::move(callback));
        context = callbackHandle.get();
    }
    // A plain function pointer carries no state, so the callback travels as the context, which is
    // null when the caller gave none.
    if (!bridge.OpenCamera(&PixelBufferCamera::Trampoline, context)) {
        engine::LogError(std::string(TAG) + " the camera could not be opened");
        return nullptr;
    }
    int32_t w = 0, h = 0;
    bridge.GetCurrentSize(&w, &h);
    OnRequestedSize(w, h);

    engine::LogInfo(std::string(TAG) + " PassTextureToPlugin");
    // Without a positive reported size the texture keeps the size it was constructed with.
    if (w > 0 && h > 0) camTexture->Resize(w, h);
    SetTextureFromEngine(camTexture.get(), camTexture->width(), camTexture->height());

    sensorOrientation = bridge.GetSensorOrientation();

    runTaskCancellationTokenSource.emplace();
    runTask = Run(runTaskCancellationTokenSource->Token());
    runTask.Forget("PixelBufferCamera.Run");
    return camTexture;
}

engine::Task<> PixelBufferCamera::Run(engine::CancellationToken token) {
    return RunRenderEvents(kRenderEventId, std::move(token));
}

}  // namespace Lumo
