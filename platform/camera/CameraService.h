#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One camera the device camera service knows.
struct CameraDevice {
    std::string uniqueId;
    bool isFront = false;
    // Degrees; 0 when the device does not say.
    float horizontalFieldOfView = 0.0f;
    float verticalFieldOfView = 0.0f;
};

enum class CameraCriterion { Front, Rear, Any };

// The result of a camera query; the current device is the one the caller works with.
struct CameraDeviceQuery {
    std::vector<CameraDevice> devices;
    int currentIndex = -1;

    const CameraDevice* currentDevice() const {
        return currentIndex >= 0 && currentIndex < static_cast<int>(devices.size()) ? &devices[currentIndex] : nullptr;
    }
};

// The device camera service: lists cameras, asks for camera permission, runs one camera at a time
// and hands its pictures to the main thread. All calls on the main thread.
class ICameraService {
public:
    // RGBA, width x height x 4 bytes, bottom row first; valid only during the call. `timestamp`:
    // steady-clock nanoseconds at which the camera delivered the picture, 0 when not known. Main thread.
    using FrameHandler = std::function<void(const uint8_t* rgba, int32_t width, int32_t height, int64_t timestamp)>;

    virtual ~ICameraService() = default;

    // Answers on the main thread, at once or later.
    virtual void RequestPermission(std::function<void(bool granted)> answered) = 0;
    virtual CameraDeviceQuery Query(CameraCriterion criterion) = 0;
    virtual void SetPreviewResolution(const std::string& uniqueId, int32_t width, int32_t height) = 0;
    virtual void SetPhotoResolution(const std::string& uniqueId, int32_t width, int32_t height) = 0;
    virtual void SetFrameRate(const std::string& uniqueId, int32_t fps) = 0;
    virtual void SetOrientation(const std::string& uniqueId, int32_t orientation) = 0;
    // Starts the camera; its pictures reach `handler` on the main thread until Stop. False (logged)
    // when it cannot be opened.
    virtual bool Start(const std::string& uniqueId, FrameHandler handler) = 0;
    virtual bool IsRunning(const std::string& uniqueId) const = 0;
    virtual void Stop(const std::string& uniqueId) = 0;

    // V4L2 capture devices (/dev/video*), delivered through the engine's main-thread scheduler.
    static std::shared_ptr<ICameraService> CreateDefault();
};

}  // namespace platform
