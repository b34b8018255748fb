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

// Records what cameras show. On a frame it takes (then it lets `frameSkip` frames pass) it draws
// the cameras (in their depth order, each over the previous one) into a picture of the writer's
// frame size, at the start of the frame's render. The picture is read back at the start of the
// next frame's render, when the GPU has had a frame's time to draw it, so the frame loop never
// waits for the drawing; it is committed then, stamped with the clock as it was on the picture's
// frame. A picture still waiting when the input is disposed is read back and committed at once.
// The read-back goes into a buffer that the writer keeps instead of copying (a buffer comes back
// into use once no writer holds it), rows as GL stores them (the writer turns them over on its
// own thread). A destroyed camera is left out. Without a render system nothing
// is committed. A commit that fails is logged once and ends this input's commits. Main thread;
// disposal is destruction.
class CameraInput {
public:
    // Order of its render-phase hook: before the render system's own, so that the frame's own
    // drawing is not queued in front of the read-back.
    static constexpr int kHookOrder = -50;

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
    void OnRender();
    void CommitPending();
    std::shared_ptr<std::vector<uint8_t>> FreePicture();

    std::shared_ptr<MediaWriter> writer_;
    std::shared_ptr<IClock> clock_;
    std::vector<engine::Ref<engine::Camera>> cameras_;
    int frameSkip_;
    int skipLeft_ = 0;
    int64_t committed_ = 0;
    bool failed_ = false;
    int hook_ = 0;
    // A picture drawn into target_ and not read back yet, with its clock time and the GL context
    // it was drawn in.
    bool pending_ = false;
    int64_t pendingStamp_ = 0;
    unsigned pendingGeneration_ = 0;
    std::shared_ptr<engine::RenderTexture> target_;
    // Picture buffers, each in use while a writer holds it.
    std::vector<std::shared_ptr<std::vector<uint8_t>>> pictures_;
};

}  // namespace platform
