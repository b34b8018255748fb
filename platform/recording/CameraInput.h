#pragma once

#include "engine/core/Ref.h"
#include "platform/recording/IClock.h"
#include "platform/recording/MediaWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

namespace platform {

// Records what cameras show: every engine frame, after the frame's render, it draws the cameras
// (in their depth order, each over the previous one) into a picture of the writer's frame size,
// reads it back and commits it stamped with the clock, then lets `frameSkip` frames pass. The
// read-back goes into one buffer kept across frames, rows as GL stores them (the writer turns
// them over on its own thread). A destroyed camera is left out. Without a render system nothing
// is committed. A commit that fails is logged once and ends this input's commits. Main thread;
// disposal is destruction.
class CameraInput {
public:
    // Order of its render-phase hook: after the render system's own.
    static constexpr int kHookOrder = 50;

    CameraInput(std::shared_ptr<MediaWriter> writer, std::shared_ptr<IClock> clock,
                std::vector<engine::Ref<engine::Camera>> cameras, int frameSkip);
    ~CameraInput();
    CameraInput(const CameraInput&) = delete;
    CameraInput& operator=(const CameraInput&) = delete;

    // Frames committed so far.
    int64_t committedFrames() const { return committed_; }
    // The last commit failed; no more are made.
    bool failed() const { return failed_; }

private:
    void OnFrameRendered();


    std::shared_ptr<MediaWriter> writer_;
    std::shared_ptr<IClock> clock_;
    std::vector<engine::Ref<engine::Camera>> cameras_;
    int frameSkip_;
    int skipLeft_ = 0;
    int64_t committed_ = 0;
    bool failed_ = false;
    int hook_ = 0;
    std::shared_ptr<engine::RenderTexture> target_;
    std::vector<uint8_t> picture_;
};

}  // namespace platform
