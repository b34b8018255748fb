#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/render/Texture.h"
#include "platform/camera/TrovaCameraBridgeApi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Lumo {

// A session of the native camera library (the implementation TrovaCameraBridgeApi::Active()
// names when the session is made). Main thread, except the frame callback.
class TrovaCamera {
public:
    // Called on the camera library's own thread with a buffer of width x height x 4 RGBA bytes,
    // bottom row first, valid only as long as the library's buffer-lifetime rule says.
    using PixelBufferDelegate = std::function<void(const uint8_t* buffer, int32_t width, int32_t height)>;

    static const char* const TAG;

    // The frame size the library reports after opening.
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    // Degrees (0, 90, 180, 270) last sent to the library.
    int32_t screenOrientation = 0;
    int32_t targetWidth;
    int32_t targetHeight;
    int32_t targetFps = 30;
    // Shows the camera picture.
    std::shared_ptr<engine::Texture> camTexture;
    // Keeps the callback alive while the library holds a pointer to it (the open's context);
    // released only by Close, after the library's camera is closed.
    std::unique_ptr<PixelBufferDelegate> callbackHandle;
    // Cancels the per-frame render-event routine.
    std::optional<engine::CancellationSource> runTaskCancellationTokenSource;
    int32_t sensorOrientation = -1;

    TrovaCamera(int32_t width, int32_t height, int32_t fps);
    virtual ~TrovaCamera();
    TrovaCamera(const TrovaCamera&) = delete;
    TrovaCamera& operator=(const TrovaCamera&) = delete;

    // The camera texture, or null when the camera could not be opened.
    virtual std::shared_ptr<engine::Texture> Open(PixelBufferDelegate callback) = 0;
    // One render event per engine frame until cancelled.
    virtual engine::Task<> Run(engine::CancellationToken token) = 0;

    // Measured frame rate, for display.
    float Fps() const;
    // Ends the render loop, closes the library's camera (no callback runs after it), destroys the
    // texture and releases the callback. Safe to call twice.
    void Close();
    void SetScreenOrientation(int orientation);
    void OnRequestedSize(int32_t width, int32_t height);

protected:
    // What Run does for a kind of session: sends the render plugin `eventId` once per engine frame
    // until `token` is cancelled.
    static engine::Task<> RunRenderEvents(int32_t eventId, engine::CancellationToken token);

    const TrovaCameraBridgeApi& bridge;
    // The routine Run started by Open.
    engine::Task<> runTask;
    bool closed = false;
};

}  // namespace Lumo
