#include "bodytracking/frames/TrovaCamera.h"

#include "bodytracking/frames/OrientationUtil.h"
#include "engine/base/Log.h"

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
    screenOrientation = OrientationUtil::GetScreenOrientationAngle(orientation);
    bridge.SetScreenOrientation(screenOrientation);
}

void TrovaCamera::OnRequestedSize(int32_t width, int32_t height) {
    requestedWidth = width;
    requestedHeight = height;
}

}  // namespace Lumo
