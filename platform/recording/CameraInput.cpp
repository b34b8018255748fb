#include "platform/recording/CameraInput.h"

#include "engine/base/Log.h"
#include "engine/render/AsyncReadback.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/time/FrameLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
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
    CommitReady(true);
}

glm::ivec4 CameraInput::CentreOfShape(glm::ivec4 rect, int width, int height) {
    if (rect.z <= 0 || rect.w <= 0 || width <= 0 || height <= 0) return rect;
    // rect.z / rect.w against width / height, without division.
    const int64_t wide = static_cast<int64_t>(rect.z) * height;
    const int64_t shape = static_cast<int64_t>(rect.w) * width;
    if (wide > shape) {
        const int w = std::max(1, static_cast<int>(std::lround(static_cast<double>(rect.w) * width / height)));
        return {rect.x + (rect.z - w) / 2, rect.y, w, rect.w};
    }
    if (wide < shape) {
        const int h = std::max(1, static_cast<int>(std::lround(static_cast<double>(rect.z) * height / width)));
        return {rect.x, rect.y + (rect.w - h) / 2, rect.z, h};
    }
    return rect;
}

void CameraInput::OnRender() {
    // The pictures the GPU has drawn since; a new one may start below.
    CommitReady(false);
    engine::RenderSystem* render = engine::RenderSystem::Current();
    const int64_t now = clock_->timestamp();
    // The screen holds the frame drawn after this input's last render hook, of that hook's time.
    const bool screenHoldsAFrame = render && render->framesRendered() > 0;
    const bool drawnSinceLastHook =
        render && lastFrameRendered_ >= 0 && render->framesRendered() == lastFrameRendered_ + 1;
    const int64_t lastStamp = lastFrameStamp_;
    lastFrameStamp_ = now;
    lastFrameRendered_ = render ? render->framesRendered() : -1;
    if (failed_ || !render) return;
    if (skipLeft_ > 0) {
        --skipLeft_;
        return;
    }
    std::vector<engine::Camera*> cameras;
    for (const auto& ref : cameras_) {
        if (engine::Camera* camera = ref.get()) cameras.push_back(camera);
    }
    if (cameras.empty()) return;
    // The last of the cameras drawing on the screen: its viewport is what is recorded of it.
    engine::Camera* last = nullptr;
    for (engine::Camera* drawn : engine::Camera::allCameras()) {
        if (!drawn->targetTexture && std::find(cameras.begin(), cameras.end(), drawn) != cameras.end()) last = drawn;
    }
    // Nothing presented yet: the cameras draw this frame's picture themselves. A frame presented
    // before this input began has no time of its own: the next one is taken.
    if (!screenHoldsAFrame) last = nullptr;
    if (last && !drawnSinceLastHook) return;
    const auto [width, height] = writer_->frameSize();
    if (!readback_) readback_ = std::make_unique<engine::AsyncReadback>(width, height);
    // Every slot waits on the GPU (it is far behind): the oldest is waited for.
    if (readback_->full()) CommitReady(true);
    if (failed_) return;
    if (last) {
        engine::RenderTexture& screen = render->screenTexture();
        const glm::ivec4 viewport(static_cast<int>(last->rect.x * screen.width() + 0.5f),
                                  static_cast<int>(last->rect.y * screen.height() + 0.5f), last->pixelWidth(),
                                  last->pixelHeight());
        const glm::ivec4 part = CentreOfShape(viewport, width, height);
        if (part.z == width && part.w == height) {
            // The GPU has had a frame's time to draw the last frame: reading it is a copy. Earlier
            // pictures still on their way go first.
            CommitReady(true);
            auto picture = FreePicture();
            if (screen.ReadPixelsBottomUp(*picture, part.x, part.y, width, height)) Commit(std::move(picture), false, lastStamp);
        } else {
            // Scaled by the GPU, read a frame later.
            readback_->Start(screen, part, lastStamp);
        }
    } else {
        readback_->StartDrawn(
            [&](const std::shared_ptr<engine::RenderTexture>& picture) { DrawCameras(*render, cameras, picture); }, now);
    }
    skipLeft_ = frameSkip_;
}

void CameraInput::DrawCameras(engine::RenderSystem& render, std::vector<engine::Camera*>& cameras,
                              const std::shared_ptr<engine::RenderTexture>& picture) {
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
    // What no camera covers is black, not an earlier picture.
    picture->Clear(engine::Color::Black());
    for (engine::Camera* camera : cameras) {
        std::shared_ptr<engine::RenderTexture> own = camera->targetTexture;
        camera->targetTexture = picture;
        render.RenderCamera(*camera);
        camera->targetTexture = std::move(own);
    }
}

void CameraInput::CommitReady(bool wait) {
    if (!readback_) return;
    while (readback_->waiting() > 0) {
        const int before = readback_->waiting();
        auto picture = FreePicture();
        int64_t stamp = 0;
        bool topDown = false;
        if (readback_->TakeOldest(*picture, stamp, topDown, wait)) {
            Commit(std::move(picture), topDown, stamp);
        } else if (readback_->waiting() == before) {
            break;  // not drawn yet
        }
    }
}

void CameraInput::Commit(std::shared_ptr<std::vector<uint8_t>> picture, bool topDown, int64_t stamp) {
    if (failed_) return;
    try {
        // Rows bottom-up are turned over by the writer's colour conversion, off this thread.
        writer_->CommitFrameShared(std::move(picture), !topDown, stamp);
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
