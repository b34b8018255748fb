/*
 * Renders live cameras into an off-screen target and reads the result back as a texture. The
 * single-camera overload wraps its camera in a list and forwards it; the list overload waits for
 * the end of the frame, checks its input, points the cameras in turn at one shared target and
 * copies the pixels out. CamerasBeneath builds the front part of such a list, to which a caller
 * appends the camera that belongs on top.
 */
#include "media/capture/SceneCapturer.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace Fizzmoor::Common {

engine::Task<std::shared_ptr<engine::Texture>> SceneCapturer::CaptureAsync(engine::Camera& camera, Size size,
                                                                           AspectRatioUtils::AspectRatio aspectRatio,
                                                                           ImageUtils::OutputType outputType) {
    return CaptureAsync(std::vector<engine::Camera*>{&camera}, size, aspectRatio, outputType);
}

// The walk relies on allCameras() being in drawing order. With on-screen cameras of depth -1, 0
// and 0, asking for the last returns the first two.
std::vector<engine::Camera*> SceneCapturer::CamerasBeneath(const engine::Camera& camera) {
    std::vector<engine::Camera*> beneath;
    if (camera.clearFlags == engine::CameraClearFlags::SolidColor || camera.targetTexture) return beneath;
    for (engine::Camera* drawn : engine::Camera::allCameras()) {
        if (drawn == &camera) break;
        // A camera of equal depth made later draws after it.
        if (drawn->depth > camera.depth) break;
        if (!drawn->targetTexture) beneath.push_back(drawn);
    }
    return beneath;
}

engine::Task<std::shared_ptr<engine::Texture>> SceneCapturer::CaptureAsync(std::vector<engine::Camera*> cameras,
                                                                           Size size,
                                                                           AspectRatioUtils::AspectRatio aspectRatio,
                                                                           ImageUtils::OutputType) {
    // Started before the wait, so the logged time includes the rest of the frame.
    const auto stopwatch = std::chrono::steady_clock::now();
    // A raw pointer can't tell that its camera was destroyed during the wait, so references are
    // taken before it and resolved after it.
    std::vector<engine::Ref<engine::Camera>> refs;
    for (engine::Camera* camera : cameras) refs.emplace_back(camera);
    co_await engine::WaitForEndOfFrame();
    std::vector<engine::Camera*> targets;
    for (const engine::Ref<engine::Camera>& ref : refs) {
        engine::Camera* target = ref.get();
        if (!target) throw std::runtime_error("SceneCapturer: the camera was destroyed before the capture");
        targets.push_back(target);
    }
    if (targets.empty()) throw std::invalid_argument("SceneCapturer: no camera to capture");
    // Stays 0 for a value outside the enum, which the check below the switch turns into an
    // exception.
    int32_t lines = 0;
    switch (size) {
        case Size::P240: lines = 240; break;
        case Size::P720: lines = 720; break;
    }
    if (lines == 0) throw std::invalid_argument("SceneCapturer: size " + std::to_string(static_cast<int32_t>(size)));
    const auto [width, height] = AspectRatioUtils::ComputeWidthAndHeight(lines, aspectRatio, 1);
    engine::RenderSystem* render = engine::RenderSystem::Current();
    if (!render) throw std::runtime_error("SceneCapturer: nothing is being rendered");

    engine::RenderTexture temporary(width, height);
    for (engine::Camera* target : targets) {
        // The camera's own target is set aside for this draw and moved back after it, so its
        // regular drawing keeps its destination.
        std::shared_ptr<engine::RenderTexture> own = target->targetTexture;
        // A non-owning handle: the temporary target lives on this frame only.
        target->targetTexture = std::shared_ptr<engine::RenderTexture>(std::shared_ptr<void>(), &temporary);
        render->RenderCamera(*target);
        target->targetTexture = std::move(own);
    }
    // Reading three channels drops the alpha the cameras left; widening to RGBA32 makes the
    // picture opaque.
    engine::Image picture = temporary.ReadPixels(engine::PixelFormat::RGB24);
    auto texture = std::make_shared<engine::Texture>(width, height);
    texture->LoadImage(engine::ImageCodec::Convert(picture, engine::PixelFormat::RGBA32));

    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopwatch).count();
    engine::LogInfo(fmt::format("SceneCapturer: Captured scene in {}ms", ms));
    co_return texture;
}

}  // namespace Fizzmoor::Common
