#pragma once

#include "engine/core/Ref.h"
#include "platform/recording/IClock.h"
#include "platform/recording/MediaWriter.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class AsyncReadback;
class Camera;
class RenderSystem;
class RenderTexture;
}  // namespace engine

namespace platform {

// Records what its cameras show on the screen, as the player saw it. On a frame it takes (then it
// lets `frameSkip` frames pass) it copies the frame the screen presented last, before this frame
// draws over it: everything on the screen, its overlay UI too, cut to the middle of the viewport
// of the last of its cameras drawing there, in the writer's shape, at the writer's frame size;
// the picture is stamped with the clock as it was when that frame was drawn (a frame presented
// before the input began is not taken: the next one is). While none of its
// cameras draws to the screen (each has a target of its own, or is switched off), the cameras
// are drawn instead, in their depth order, into a picture of the writer's size cleared to opaque
// black, stamped with this frame's time; so too before the screen has presented any frame.
//
// The frame loop does not wait for the GPU: the last frame has had a frame's time to be drawn, so
// reading it is a copy, committed at once; a part of the screen that has to be scaled, and the
// cameras' own picture, are read back asynchronously (engine::AsyncReadback) and committed at
// the start of a later frame's render, once the GPU has drawn them. Pictures still waiting when
// the input is disposed are read back and committed at once. The read-back goes into a buffer
// that the writer keeps instead of copying (a buffer comes back into use once no writer holds
// it), rows bottom-up as GL stores them, except the scaled ones (the writer turns them over on
// its own thread). A destroyed camera is left out. Without a render system nothing is committed.
// A commit that fails is logged once and ends this input's commits. Main thread; disposal is
// destruction.
class CameraInput {
public:
    // Order of its render-phase hook: before the render system's own, which draws over the screen.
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

    // The part of `rect` (x, y, width, height) that has the shape of `width` x `height`: its
    // middle, cut at the sides or at the top and bottom.
    static glm::ivec4 CentreOfShape(glm::ivec4 rect, int width, int height);

private:
    void OnRender();
    // Commits the pictures the GPU has finished (all of them, waiting, with `wait`).
    void CommitReady(bool wait);
    void Commit(std::shared_ptr<std::vector<uint8_t>> picture, bool topDown, int64_t stamp);
    void DrawCameras(engine::RenderSystem& render, std::vector<engine::Camera*>& cameras,
                     const std::shared_ptr<engine::RenderTexture>& picture);
    std::shared_ptr<std::vector<uint8_t>> FreePicture();

    std::shared_ptr<MediaWriter> writer_;
    std::shared_ptr<IClock> clock_;
    std::vector<engine::Ref<engine::Camera>> cameras_;
    int frameSkip_;
    int skipLeft_ = 0;
    int64_t committed_ = 0;
    bool failed_ = false;
    int hook_ = 0;
    // The clock at the last frame's render, and the render system's frame count then.
    int64_t lastFrameStamp_ = 0;
    int lastFrameRendered_ = -1;
    std::unique_ptr<engine::AsyncReadback> readback_;
    // Picture buffers, each in use while a writer holds it.
    std::vector<std::shared_ptr<std::vector<uint8_t>>> pictures_;
};

}  // namespace platform
