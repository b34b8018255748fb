/*
 * Offers the cameras of an ICameraService as web cameras that are polled for pictures. The system
 * lists devices and creates a camera by name; Play starts the service with a handler that copies
 * each picture into a state block, and the caller later fetches it with GetPixels32. Nothing here
 * is locked, so handler and readers must share the main thread.
 */
#include "platform/camera/WebCamera.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"

namespace platform {
namespace {

// One camera of the service; pictures arrive on the main thread through the service's handler.
class ServiceWebCamera final : public IWebCamera {
public:
    ServiceWebCamera(std::shared_ptr<ICameraService> service, std::string id, int32_t width, int32_t height, int32_t fps)
        : service_(std::move(service)), id_(std::move(id)), requestedWidth_(width), requestedHeight_(height), fps_(fps) {}
    ~ServiceWebCamera() override { Stop(); }

    void Play() override {
        if (playing_) return;
        // Must come before Start, which is when the V4L2 service reads these settings. Zero or
        // negative values are not passed on, so the service keeps those it has.
        if (requestedWidth_ > 0 && requestedHeight_ > 0) service_->SetPreviewResolution(id_, requestedWidth_, requestedHeight_);
        if (fps_ > 0) service_->SetFrameRate(id_, fps_);
        // The state lives in a shared block so that a picture delivered after destruction is dropped.
        auto state = state_;
        playing_ = service_->Start(id_, [state](const uint8_t* rgba, int32_t width, int32_t height, int64_t) {
            if (!rgba || width <= 0 || height <= 0) return;
            // A copy is needed: the V4L2 service reuses its buffer for later pictures.
            state->pixels.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            state->width = width;
            state->height = height;
            state->fresh = true;
        });
        if (!playing_) engine::LogError("WebCamera: camera " + id_ + " could not be started");
    }
    // The state is left alone, so the last picture and its size can still be read after stopping.
    void Stop() override {
        if (!playing_) return;
        service_->Stop(id_);
        playing_ = false;
    }
    bool isPlaying() const override { return playing_; }
    bool didUpdateThisFrame() const override { return state_->fresh; }
    // 0 until the first picture arrives; after that the delivered size, which can differ from the
    // requested one.
    int32_t width() const override { return state_->width; }
    int32_t height() const override { return state_->height; }
    // Takes the newest picture; didUpdateThisFrame is false until the next one arrives.
    void GetPixels32(std::vector<uint8_t>& rgba) const override {
        rgba = state_->pixels;
        // Allowed in a const method because only the pointer is const here, not the state it
        // points to.
        state_->fresh = false;
    }

private:
    struct State {
        std::vector<uint8_t> pixels;
        int32_t width = 0, height = 0;
        bool fresh = false;
    };
    std::shared_ptr<ICameraService> service_;
    std::string id_;
    int32_t requestedWidth_, requestedHeight_, fps_;
    bool playing_ = false;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

CameraServiceWebCamSystem::CameraServiceWebCamSystem(std::shared_ptr<ICameraService> service) : service_(std::move(service)) {}

std::vector<WebCamDevice> CameraServiceWebCamSystem::devices() {
    std::vector<WebCamDevice> result;
    if (!service_) return result;
    for (const CameraDevice& device : service_->Query(CameraCriterion::Any).devices)
        result.push_back({device.uniqueId, device.isFront});
    return result;
}

void CameraServiceWebCamSystem::RequestAuthorization(std::function<void()> finished) {
    // Without a service the request is finished at once and HasAuthorization stays false.
    if (!service_) {
        if (finished) finished();
        return;
    }
    // Captures the shared flag and not this, so an answer may arrive after the system is gone. The
    // flag is set before finished runs, so that finished can already ask HasAuthorization.
    service_->RequestPermission([authorized = authorized_, finished = std::move(finished)](bool granted) {
        *authorized = granted;
        if (finished) finished();
    });
}

std::unique_ptr<IWebCamera> CameraServiceWebCamSystem::Create(const std::string& deviceName, int32_t width, int32_t height,
                                                              int32_t fps) {
    // The list is queried anew, so a camera unplugged since the last listing is refused. Without a
    // service it is empty, which also keeps a null service from reaching ServiceWebCamera.
    const auto listed = devices();
    if (std::none_of(listed.begin(), listed.end(), [&](const WebCamDevice& d) { return d.name == deviceName; })) {
        engine::LogError("WebCamera: no camera named " + deviceName);
        return nullptr;
    }
    return std::make_unique<ServiceWebCamera>(service_, deviceName, width, height, fps);
}

std::shared_ptr<IWebCamSystem> IWebCamSystem::CreateDefault() {
    return std::make_shared<CameraServiceWebCamSystem>(ICameraService::CreateDefault());
}

}  // namespace platform
