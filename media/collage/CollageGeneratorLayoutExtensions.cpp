/*
 * Renders a layout through the collage camera into a texture, and supplies the pixel size for each
 * orientation. A capture waits for the end of the frame, borrows the camera for one render into a
 * temporary target, then copies the pixels out before that target is destroyed.
 */
#include "media/collage/CollageGeneratorLayoutExtensions.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "media/collage/LayoutOrientationExtensions.h"

#include <stdexcept>

namespace Fizzmoor::Common {

engine::Task<std::shared_ptr<engine::Texture>> CollageGeneratorLayoutExtensions::CaptureTexture(
    ICollageGeneratorLayout& collageLayout, std::pair<int, int> outputSize, engine::Camera& collageCamera) {
    // Read before the wait, so the layout is not touched after the coroutine resumes.
    const LayoutOrientation orientation = collageLayout.layoutOrientation();
    engine::Ref<engine::Camera> ref(&collageCamera);
    co_await engine::WaitForEndOfFrame();
    engine::Camera* camera = ref.get();
    if (!camera) throw std::runtime_error("CollageGenerator: the collage camera was destroyed before the capture");
    engine::RenderSystem* render = engine::RenderSystem::Current();
    if (!render) throw std::runtime_error("CollageGenerator: nothing is being rendered");
    const auto [width, height] = outputSize;

    // The engine has no pool of render targets: one temporary target per capture.
    engine::RenderTexture temporary(width, height);
    // Saved so that the camera can return to its usual target; the orthographic size, in contrast,
    // keeps the value set here.
    std::shared_ptr<engine::RenderTexture> own = camera->targetTexture;
    camera->orthographicSize = static_cast<float>(LayoutOrientationExtensions::GetCameraDepth(orientation));
    // Aliases an empty shared_ptr, so the camera gets a pointer without ownership and never
    // deletes the local target. It must be replaced before `temporary` goes out of scope.
    camera->targetTexture = std::shared_ptr<engine::RenderTexture>(std::shared_ptr<void>(), &temporary);
    render->RenderCamera(*camera);
    camera->targetTexture = std::move(own);
    // RGB24 has no alpha channel, so the alpha that was rendered does not reach the result.
    engine::Image picture = temporary.ReadPixels(engine::PixelFormat::RGB24);
    auto texture = std::make_shared<engine::Texture>(width, height);
    texture->LoadImage(engine::ImageCodec::Convert(picture, engine::PixelFormat::RGBA32));
    co_return texture;
}

std::pair<int, int> CollageGeneratorLayoutExtensions::GetExportDimension(LayoutOrientation orientation) {
    switch (orientation) {
        case LayoutOrientation::Landscape: return {1920, 1080};
        case LayoutOrientation::Portrait: return {1080, 1920};
        case LayoutOrientation::Square: return {1080, 1080};
    }
    // Reached only by a value outside the enum, since each named orientation returns above.
    return {1080, 1920};
}

}  // namespace Fizzmoor::Common
