/*
 * Holds what camera sessions share: size and orientation state, the render-event loop and the
 * shutdown. Close keeps a fixed order: the loop is cancelled, the library's camera is closed, and
 * only then do the texture and the callback go. The destructor calls Close unless it has already
 * run.
 */
#include "bodytracking/frames/TrovaCamera.h"

#include "bodytracking/frames/OrientationUtil.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "platform/camera/RenderingPlugin.h"

namespace Lumo {

const char* const TrovaCamera::TAG = "[TrovaCamera]";

TrovaCamera::TrovaCamera(int32_t width, int32_t height, int32_t fps)
    : targetWidth(width), targetHeight(height), targetFps(fps), bridge(TrovaCameraBridgeApi::Active()) {}

TrovaCamera::~TrovaCamera() {
    if (!closed) Close();
}

float TrovaCamera::Fps() const { return bridge.GetFps(); }

void TrovaCamera::Close() {
    engine::LogInfo("TrovaCamera: Close");
    closed = true;
    if (runTaskCancellationTokenSource) {
        runTaskCancellationTokenSource->Cancel();
        runTaskCancellationTokenSource.reset();
    }
    // After this no callback runs, so the pinned callback can go.
    bridge.CloseCamera();
    camTexture.reset();
    callbackHandle.reset();
}

void TrovaCamera::SetScreenOrientation(int orientation) {
    // Takes an orientation code but stores and sends degrees: 3 becomes 270.
    screenOrientation = OrientationUtil::GetScreenOrientationAngle(orientation);
    bridge.SetScreenOrientation(screenOrientation);
}

void TrovaCamera::OnRequestedSize(int32_t width, int32_t height) {
    requestedWidth = width;
    requestedHeight = height;
}

engine::Task<> TrovaCamera::RunRenderEvents(int32_t eventId, engine::CancellationToken token) {
    const RenderingPlugin_RenderEvent renderEvent = GetRenderEventFunc();
    try {
        while (!token.IsCancellationRequested()) {
            // Without a render function the loop still waits frame by frame but sends nothing.
            if (renderEvent) renderEvent(eventId);
            // A cancellation thrown from this wait ends the loop quietly, as the check above does
            // between frames.
            co_await engine::NextFrame(token);
        }
    } catch (const engine::OperationCanceledException&) {
    }
    engine::LogInfo("Cancel Run Task");
}

}  // namespace Lumo
