/*
 * Keeps the table of native camera functions and an atomic pointer to the table in use, where null
 * stands for the native one.
 */
#include "platform/camera/TrovaCameraBridgeApi.h"

#include <atomic>

namespace {
const TrovaCameraBridgeApi kNative{
    &InitBridge,      &CreateCamera,   &SetPreviewSize,       &SetIsFrontCamera, &SetTargetFps, &SetIsHandleOrientation,
    &SetScreenOrientation, &OpenCamera, &GetCurrentSize, &GetSensorOrientation, &GetFps,       &CloseCamera,
};
std::atomic<const TrovaCameraBridgeApi*> gActive{nullptr};
}  // namespace

const TrovaCameraBridgeApi& TrovaCameraBridgeApi::Native() { return kNative; }

const TrovaCameraBridgeApi& TrovaCameraBridgeApi::Active() {
    const TrovaCameraBridgeApi* api = gActive.load();
    return api ? *api : kNative;
}

// Only the pointer is stored, so the table must outlive its use.
void TrovaCameraBridgeApi::Use(const TrovaCameraBridgeApi* api) { gActive = api; }
