#include "platform/recording/CameraInput.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/time/FrameLoop.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

CameraInput::CameraInput(std::shared_ptr<MediaWriter> writer, std::shared_ptr<IClock> clock,
                         std::vector<engine::Ref<engine::Camera>> cameras, int frameSkip)
    : writer_(std::move(writer)), clock_(std::move(clock)), cameras_(std::move(cameras)),
      frameSkip_(std::max(frameSkip, 0)) {
    if (!writer_ || !clock_) throw std::invalid_argument("CameraInput: a writer and a clock are required");
    engine::FrameLoop* loop = engine::FrameLoop::Current();
    if (!loop) throw std::logic_error("CameraInput: no frame loop");
    hook_ = loop->AddHook(engine::FramePhase::Render, kHookOrder, "recording: camera input",
                          [this] { OnFrameRendered(); });
}

CameraInput::~CameraInput() {
    if (engine::FrameLoop* loop = engine::FrameLoop::Current()) loop->RemoveHook(hook_);
}

void CameraInput::OnFrameRendered() {
    if (failed_) return;
    if (skipLeft_ > 0) {
        --skipLeft_;
        return;
    }
    engine::RenderSystem* render = engine::RenderSystem::Current();
    if (!render) return;
    std::vector<engine::Camera*> cameras;
    for (const auto& ref : cameras_) {
        if (engine::Camera* camera = ref.get()) cameras.push_back(camera);
    }
    if (cameras.empty()) return;
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
    const auto [width, height] = writer_->frameSize();
    if (!target_) target_ = std::make_shared<engine::RenderTexture>(width, height);
    for (engine::Camera* camera : cameras) {
        std::shared_ptr<engine::RenderTexture> own = camera->targetTexture;
        camera->targetTexture = target_;
        render->RenderCamera(*camera);
        camera->targetTexture = std::move(own);
    }
    // Read as GL stores the rows; the writer's colour conversion turns them over off this thread.
    if (!target_->ReadPixelsBottomUp(picture_)) return;
    try {
        writer_->CommitFrameBottomUp(picture_.data(), clock_->timestamp());
        ++committed_;
        skipLeft_ = frameSkip_;
    } catch (const std::exception& e) {
        failed_ = true;
        engine::LogError(std::string("CameraInput: recording stopped: ") + e.what());
    }
}

}  // namespace platform
