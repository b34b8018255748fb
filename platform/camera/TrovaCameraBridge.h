#pragma once

#include <cstdint>

// The native camera library: one camera session at a time, delivering RGBA frames (bottom row
// first) to a callback on a thread of its own. Booleans are 32-bit integers, non-zero = true.
// Every call but the callback is made from one thread (the engine's main thread).
//
// Sources, by the JH_CAMERA_DEVICE environment variable: a V4L2 device path ("/dev/video2") or
// index ("2"), or "pattern" for a generated moving test picture; unset: /dev/video0 when present.
//
// Buffer lifetime: a buffer passed to the callback stays readable and unchanged while the next
// two frames are delivered (the library cycles through four buffers), and until CloseCamera.
extern "C" {

typedef void (*TrovaCameraBridge_OnFrameAvailable)(void* context, const uint8_t* buffer, int32_t width, int32_t height);

void InitBridge();
void CreateCamera();
void SetPreviewSize(int32_t width, int32_t height);
void SetIsFrontCamera(int32_t isFront);
void SetTargetFps(int32_t fps);
void SetIsHandleOrientation(int32_t isHandle);
void SetScreenOrientation(int32_t degree);
// Non-zero when the camera opened; from then on `callback` runs once per frame with `context`.
int32_t OpenCamera(TrovaCameraBridge_OnFrameAvailable callback, void* context);
void GetCurrentSize(int32_t* width, int32_t* height);
int32_t GetSensorOrientation();
float GetFps();
// Stops the callbacks (none runs after it returns) and releases the camera.
void CloseCamera();
}
