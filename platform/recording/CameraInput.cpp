#include "platform/recording/CameraInput.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/time/FrameLoop.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace platform {

CameraInput::CameraInput(std::shared_ptr<MediaWriter> writer, std::shared_ptr<IClock> clock,
                         std::vector<engine::Ref<engine::Camera>> cameras, int frameSkip)
    : writer_(std::move(writer)), clock_(std::move(clock)), cameras_(std::move(cameras)),
      frameSkip_(std::max(frameSkip, 0)) {
    if (!writer_ || !clock_) throw std::invalid_argument("CameraInput: a writer and a clock are required");
    engine::FrameLoop* loop = engine::FrameLoop::Current();
    if (!loop) throw std::logic_error("CameraInput: no frame loop");
    hook_ = loop->AddHook(engine::FramePhase::Render, kHookOrder, "recording: camera input", [this] { OnRender(); });
}

CameraInput::~CameraInput() {
    if (engine::FrameLoop* loop = engine::FrameLoop::Current()) loop->RemoveHook(hook_);
    if (pending_) CommitPending();
}

void CameraInput::OnRender() {
    // The last picture first: its target is drawn into again below.
    if (pending_) CommitPending();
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
    pending_ = true;
    pendingStamp_ = clock_->timestamp();
    pendingGeneration_ = engine::CurrentGlGeneration();
    skipLeft_ = frameSkip_;
}

void CameraInput::CommitPending() {
    pending_ = false;
    // A picture of a GL context that has gone cannot be read.
    if (pendingGeneration_ != engine::CurrentGlGeneration()) return;
    std::shared_ptr<std::vector<uint8_t>> picture = FreePicture();
    // Rows as GL stores them; the writer's colour conversion turns them over off this thread.
    if (!target_->ReadPixelsBottomUp(*picture)) return;
    try {
        writer_->CommitFrameShared(std::move(picture), true, pendingStamp_);
        ++committed_;
    } catch (const std::exception& e) {
        failed_ = true;
        engine::LogError(std::string("CameraInput: recording stopped: ") + e.what());
    }
}

std::shared_ptr<std::vector<uint8_t>> CameraInput::FreePicture() {
    // Writers drop their hold on their own threads; a buffer seen held is simply not taken.
    for (const auto& picture : pictures_) {
        if (picture.use_count() == 1) {
            // Pairs with the writer's release of its hold: its reads come before our writes.
            std::atomic_thread_fence(std::memory_order_acquire);
            return picture;
        }
    }
    auto picture = std::make_shared<std::vector<uint8_t>>();
    // Writers hold at most their queues' worth; past that a buffer is not kept for reuse.
    constexpr size_t kMostKept = 32;
    if (pictures_.size() < kMostKept) pictures_.push_back(picture);
    return picture;
}

}  // namespace platform
