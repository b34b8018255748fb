#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera/CameraService.h"

namespace platform {

struct WebCamDevice {
    std::string name;
    bool isFrontFacing = false;
};

// One web-camera picture source. Main thread.
class IWebCamera {
public:
    virtual ~IWebCamera() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool isPlaying() const = 0;
    // A new picture arrived since the previous engine frame.
    virtual bool didUpdateThisFrame() const = 0;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // width x height RGBA pixels, bottom row first.
    virtual void GetPixels32(std::vector<uint8_t>& rgba) const = 0;
    // Clockwise degrees (0, 90, 180 or 270) the picture must turn to stand upright.
    virtual int32_t videoRotationAngle() const { return 0; }
    // Whether the picture arrives upside down.
    virtual bool videoVerticallyMirrored() const { return false; }
};

// The engine's web cameras and their authorization. Main thread.
class IWebCamSystem {
public:
    virtual ~IWebCamSystem() = default;
    virtual std::vector<WebCamDevice> devices() = 0;
    // `finished` runs on the main thread once the request has been answered.
    virtual void RequestAuthorization(std::function<void()> finished) = 0;
    virtual bool HasAuthorization() = 0;
    virtual std::unique_ptr<IWebCamera> Create(const std::string& deviceName, int32_t width, int32_t height,
                                               int32_t fps) = 0;

    // Web cameras over the device camera service (V4L2 capture devices): every camera it lists,
    // authorization as its permission answers.
    static std::shared_ptr<IWebCamSystem> CreateDefault();
};

// IWebCamSystem over an ICameraService: the device names are the service's unique ids; a created
// camera starts the service's camera on Play and keeps its newest picture. Main thread.
class CameraServiceWebCamSystem final : public IWebCamSystem {
public:
    explicit CameraServiceWebCamSystem(std::shared_ptr<ICameraService> service);
    std::vector<WebCamDevice> devices() override;
    void RequestAuthorization(std::function<void()> finished) override;
    bool HasAuthorization() override { return *authorized_; }
    // None for a name the service does not list.
    std::unique_ptr<IWebCamera> Create(const std::string& deviceName, int32_t width, int32_t height, int32_t fps) override;

private:
    std::shared_ptr<ICameraService> service_;
    // Shared with a pending permission answer.
    std::shared_ptr<bool> authorized_ = std::make_shared<bool>(false);
};

}  // namespace platform
