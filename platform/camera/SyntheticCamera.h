#pragma once

#include "platform/camera/TrovaCameraBridgeApi.h"

#include <cstdint>

namespace platform {

// A camera with the native camera library's C API (Api()), for tests and for runs without a
// camera. It generates RGBA frames, bottom row first, and calls the frame callback on a thread of
// its own, like the real library. Frame k (0-based over the process) has in every pixel
//   R = k mod 256, G = x * 255 / (width - 1), B = y * 255 / (height - 1), A = 255,
// where (x, y) is the pixel in the displayed picture (y from the top; buffer row = height-1-y).
//
// Two modes:
// - Stepped (default): no frame comes until Deliver(n), which has the camera thread deliver n
//   frames back to back (a burst) and returns once all n callbacks have returned. Tests use it to
//   place callbacks between two engine frames without any timing.
// - Free-running: `burst` frames every 1/fps seconds of wall-clock time.
//
// Buffer lifetime: each delivered buffer stays readable and unchanged while the next
// kBufferCount - 1 frames are delivered, and until CloseCamera or CreateCamera, which free them.
//
// The knobs may be set from the main thread at any time; they take effect at the next frame.
class SyntheticCamera {
public:
    enum class Mode { Stepped, FreeRunning };
    static constexpr int kBufferCount = 8;

    static const TrovaCameraBridgeApi& Api();

    // Back to the defaults (stepped, connected, opens succeed, frames of the preview size, frame
    // counter 0) and closes any session.
    static void Reset();
    static void SetMode(Mode mode);
    // Free-running pace; fps <= 0 stops the flow, burst < 1 counts as 1.
    static void SetRate(int fps, int burst);
    // Size of the delivered frames, overriding the preview size; a zero or negative side gives
    // zero-size frames (a null buffer when both are zero). ClearFrameSize goes back to the preview size.
    static void SetFrameSize(int width, int height);
    static void ClearFrameSize();
    // OpenCamera answers false while set.
    static void SetOpenFails(bool fails);
    // The camera goes away: callbacks stop (logged), OpenCamera answers false until Reconnect.
    static void Disconnect();
    static void Reconnect();

    // Stepped mode: delivers `count` frames from the camera thread. Returns how many were
    // delivered: 0 without an open, connected session.
    static int Deliver(int count);

    static bool isOpen();
    static int openCount();
    static int64_t deliveredCount();
    // What the last session was told.
    static int32_t lastScreenOrientation();
    static bool lastIsFrontCamera();
    // The R value of frame k.
    static uint8_t FrameMark(int64_t index) { return static_cast<uint8_t>(index & 0xFF); }
};

}  // namespace platform
