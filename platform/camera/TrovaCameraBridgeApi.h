#pragma once

#include "platform/camera/TrovaCameraBridge.h"

// The calls of the native camera library as a table, so one process can pick its camera at run
// time: the V4L2 library (the default) or another implementation of the same C API, such as the
// synthetic camera of the tests. Members have the library's names and contract.
struct TrovaCameraBridgeApi {
    void (*InitBridge)();
    void (*CreateCamera)();
    void (*SetPreviewSize)(int32_t width, int32_t height);
    void (*SetIsFrontCamera)(int32_t isFront);
    void (*SetTargetFps)(int32_t fps);
    void (*SetIsHandleOrientation)(int32_t isHandle);
    void (*SetScreenOrientation)(int32_t degree);
    int32_t (*OpenCamera)(TrovaCameraBridge_OnFrameAvailable callback, void* context);
    void (*GetCurrentSize)(int32_t* width, int32_t* height);
    int32_t (*GetSensorOrientation)();
    float (*GetFps)();
    void (*CloseCamera)();

    // The V4L2 library of this folder.
    static const TrovaCameraBridgeApi& Native();
    // The implementation sessions use from now on; Native() until Use is called. Set it on the
    // main thread while no session is open.
    static const TrovaCameraBridgeApi& Active();
    // nullptr goes back to Native().
    static void Use(const TrovaCameraBridgeApi* api);
};
