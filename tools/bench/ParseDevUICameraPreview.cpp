/*
 * Takes the first web camera's pictures and puts them on the object's raw image. StartCamera is a
 * coroutine: it waits for permission, creates and plays a camera, waits for a real picture, then
 * derives turn, mirror and aspect and calls ShowPicture. From then on OnFrame copies fresh
 * pictures into texture_, and a non-zero texture on the raw image is the sign that it is being
 * shown. StopCamera clears that sign. The component or its camera can go during a wait, so the
 * code checks them again before going on.
 */
#include "tools/bench/ParseDevUICameraPreview.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"

#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <functional>

namespace Fizzmoor::Common {

namespace {

constexpr const char* kMissingComponents = "Unable to start Camera due to missing components.";

// A camera reports 16 x 16 (or nothing) until its first picture arrives.
bool HasPicture(const platform::IWebCamera& camera) {
    // Both sides must differ from 16, so 640 x 16 still counts as no picture.
    return camera.width() > 0 && camera.height() > 0 && camera.width() != 16 && camera.height() != 16;
}

}  // namespace

void ParseDevUICameraPreview::OnStarted() { TakeComponents(); }

void ParseDevUICameraPreview::TakeComponents() {
    // Fills just the empty references, so ones set from outside stay.
    if (!rawImage) rawImage = gameObject().GetComponent<engine::ui::RawImage>();
    if (!aspectFitter) aspectFitter = gameObject().GetComponent<engine::ui::AspectRatioFitter>();
}

platform::IWebCamSystem& ParseDevUICameraPreview::WebCams() {
    if (!webCamSystem) webCamSystem = platform::IWebCamSystem::CreateDefault();
    return *webCamSystem;
}

engine::Task<void> ParseDevUICameraPreview::StartCamera() {
    engine::Ref<ParseDevUICameraPreview> self(this);
    co_await engine::SwitchToMainThread();
    if (!self) co_return;
    TakeComponents();
    if (!rawImage || !aspectFitter) {
        engine::LogError(kMissingComponents);
        co_return;
    }
    platform::IWebCamSystem& cameras = WebCams();
    engine::CompletionSource<bool> answered;
    auto answer = answered.GetTask();
    // The callback may run inside this call, so the task is taken first; true only signals an
    // answer, and HasAuthorization gives the verdict.
    cameras.RequestAuthorization([answered]() mutable { answered.SetResult(true); });
    co_await std::move(answer);
    // self comes first: cameras can belong to the component and go with it.
    if (!self || !cameras.HasAuthorization()) co_return;
    const auto devices = cameras.devices();
    if (devices.empty()) {
        engine::LogError("ParseDevUICameraPreview: no camera to preview");
        co_return;
    }
    // The new camera exists before the assignment destroys the old one, so their addresses differ
    // and an older start's wait sees that it was replaced.
    cameraTexture = cameras.Create(devices.front().name, kRequestedWidth, kRequestedHeight, kRequestedFps);
    if (!cameraTexture) co_return;
    cameraTexture->Play();
    platform::IWebCamera* started = cameraTexture.get();
    std::function<bool()> arrived = [self, started] {
        ParseDevUICameraPreview* preview = self.get();
        // A stop or a newer start ends this wait.
        if (!preview || preview->cameraTexture.get() != started || !started->isPlaying()) return true;
        return HasPicture(*started);
    };
    co_await engine::WaitUntil(arrived);
    // Comparing the pointers first keeps a replaced camera from being dereferenced.
    if (!self || cameraTexture.get() != started || !started->isPlaying()) co_return;
    // ShowPicture needs texture_, which the first OnFrame with a picture makes.
    OnFrame();
    const int32_t angle = started->videoRotationAngle();
    rotation = static_cast<float>(angle) * 3.1415927f / 180.0f;
    scale = started->videoVerticallyMirrored() ? -1.0f : 1.0f;
    const float width = static_cast<float>(started->width());
    const float height = static_cast<float>(started->height());
    // A quarter turn swaps the sides: 1280 x 720 gives 1.778 at 0 degrees and 0.5625 at 90.
    aspectFitter->SetAspectRatio(angle == 90 || angle == 270 ? height / width : width / height);
    ShowPicture();
}

engine::Task<void> ParseDevUICameraPreview::StopCamera() {
    engine::Ref<ParseDevUICameraPreview> self(this);
    co_await engine::SwitchToMainThread();
    if (!self) co_return;
    if (!rawImage || !aspectFitter || !cameraTexture) {
        engine::LogError(kMissingComponents);
        co_return;
    }
    rawImage->SetTexture({});
    cameraTexture->Stop();
}

void ParseDevUICameraPreview::ShowPicture() {
    engine::ui::RawImage* image = rawImage.get();
    if (!image || !texture_) return;
    image->SetTexture(engine::UiRenderer::TextureRefOf(texture_));
    // The shader's two values: a turn about the view axis, and a vertical mirror.
    gameObject().transform().SetLocalRotation(glm::angleAxis(-rotation, glm::vec3(0.0f, 0.0f, 1.0f)));
    image->SetUvRect(scale < 0.0f ? engine::ui::UiUvRect{0.0f, 1.0f, 1.0f, 0.0f} : engine::ui::UiUvRect{});
}

void ParseDevUICameraPreview::OnFrame() {
    platform::IWebCamera* camera = cameraTexture.get();
    if (!camera || !camera->isPlaying() || !camera->didUpdateThisFrame() || !HasPicture(*camera)) return;
    camera->GetPixels32(pixels_);
    const int width = camera->width();
    const int height = camera->height();
    const size_t row = static_cast<size_t>(width) * 4;
    if (pixels_.size() < row * static_cast<size_t>(height)) return;
    // The camera's rows run bottom-up, the texture's top-down.
    std::vector<uint8_t> upright(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // At 1280 x 720 a row is 5120 bytes, and y = 0 takes row 719, from byte 3,681,280.
        std::memcpy(upright.data() + row * static_cast<size_t>(y), pixels_.data() + row * static_cast<size_t>(height - 1 - y), row);
    }
    if (!texture_) texture_ = std::make_shared<engine::Texture>(width, height);
    else if (texture_->width() != width || texture_->height() != height) texture_->Resize(width, height);
    texture_->SetPixels(upright);
    // Until ShowPicture has set a texture, and after StopCamera cleared it, the picture is stored
    // but not shown.
    if (engine::ui::RawImage* image = rawImage.get(); image && image->texture().id != 0) {
        image->SetTexture(engine::UiRenderer::TextureRefOf(texture_));
    }
}

void ParseDevUICameraPreview::OnDestroyed() {
    if (cameraTexture) cameraTexture->Stop();
}

}  // namespace Fizzmoor::Common
