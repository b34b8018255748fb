#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"
#include "platform/camera/WebCamera.h"

#include <memory>

namespace Fizzmoor::Common {

// The bench's camera preview: the device camera's picture on a raw image of its own object,
// turned upright and kept at the camera's aspect ratio. Main thread.
class ParseDevUICameraPreview : public engine::Component {
public:
    static constexpr int32_t kRequestedWidth = 1280;
    static constexpr int32_t kRequestedHeight = 720;
    static constexpr int32_t kRequestedFps = 30;

    // The running camera; replaced at each start, stopped at each stop.
    std::unique_ptr<platform::IWebCamera> cameraTexture;
    engine::Ref<engine::ui::RawImage> rawImage;
    engine::Ref<engine::ui::AspectRatioFitter> aspectFitter;
    // The device's web cameras; null: the device's own, made at first use.
    std::shared_ptr<platform::IWebCamSystem> webCamSystem;
    // What the image's shader is given: the picture's turn in radians and -1 to mirror it
    // vertically (else 1). The raw image shows them through its rotation and texture rectangle.
    float rotation = 0.0f;
    float scale = 1.0f;

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // Asks for camera access, starts the default camera and, once its first picture arrived, shows
    // it. Ends without a picture when access is refused or there is no camera.
    engine::Task<void> StartCamera();
    engine::Task<void> StopCamera();

    // The camera's picture as shown, updated every frame a new picture arrived.
    const std::shared_ptr<engine::Texture>& texture() const { return texture_; }

private:
    platform::IWebCamSystem& WebCams();
    void TakeComponents();
    void ShowPicture();

    std::shared_ptr<engine::Texture> texture_;
    std::vector<uint8_t> pixels_;
};

}  // namespace Fizzmoor::Common
