/*
 * Keeps a queue of pictures being drawn by the GPU, each with a fence placed after its drawing
 * commands. Start and StartDrawn get a picture from NewRead, fill it and append it to reads_;
 * TakeOldest checks the fence at the front and copies the pixels out. Results therefore leave in
 * the order they were started, and an unfinished read holds back those behind it. Release ends a
 * read on success and failure alike, returning its picture to free_ for the next one.
 */
#include "engine/render/AsyncReadback.h"

#include "engine/base/Log.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

// A slot count below one becomes one; with zero, full() would hold from the start and no read
// could begin.
AsyncReadback::AsyncReadback(int width, int height, int slots)
    : width_(width), height_(height), slots_(std::max(slots, 1)) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("AsyncReadback: the picture needs a size");
}

AsyncReadback::~AsyncReadback() {
    for (Read& read : reads_) Release(read);
}

// Leaves the entry itself in reads_, so callers pop it afterwards. A second call on the same read
// does nothing, as fence and picture are empty by then.
void AsyncReadback::Release(Read& read) {
    GlFunctions* gl = CurrentGl();
    // A fence of a context that has gone means nothing now.
    if (gl && read.fence && read.generation == CurrentGlGeneration()) gl->DeleteSync(static_cast<GLsync>(read.fence));
    read.fence = nullptr;
    if (read.picture) free_.push_back(std::move(read.picture));
}

AsyncReadback::Read AsyncReadback::NewRead(int64_t tag) {
    Read read;
    read.tag = tag;
    // Stamped so that TakeOldest and Release can tell a fence of this context from one of an
    // earlier context.
    read.generation = CurrentGlGeneration();
    if (!free_.empty()) {
        read.picture = std::move(free_.back());
        free_.pop_back();
    } else {
        read.picture = std::make_shared<RenderTexture>(width_, height_);
    }
    return read;
}

bool AsyncReadback::Start(RenderTexture& source, glm::ivec4 rect, int64_t tag) {
    GlFunctions* gl = CurrentGl();
    if (!gl || full() || rect.z <= 0 || rect.w <= 0) return false;
    Read read = NewRead(tag);
    // The blit needs its own framebuffer bindings; the caller's are put back below whether or not
    // it succeeds.
    GLint previousRead = 0, previousDraw = 0;
    gl->GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    gl->GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    const bool ready = source.BindTarget() && read.picture->BindTarget();
    if (ready) {
        // A blit obeys the scissor; nothing is cut here.
        gl->Disable(GL_SCISSOR_TEST);
        gl->BindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer_);
        gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, read.picture->framebuffer_);
        // Turned over into rows top-down: never a plain copy, which Mesa's software rasteriser
        // would carry out at once on this thread; drawn by the GPU like any picture.
        const bool scaled = rect.z != width_ || rect.w != height_;
        // The destination's y runs from height_ down to 0, so the source's top row lands in row 0
        // and a bottom-up read then yields it first.
        gl->BlitFramebuffer(rect.x, rect.y, rect.x + rect.z, rect.y + rect.w, 0, height_, width_, 0,
                            GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
        read.topDown = true;
        // Must follow the blit: a fence signals once the commands issued before it are complete.
        read.fence = gl->FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    gl->BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    if (!ready || !read.fence) {
        Release(read);
        return false;
    }
    reads_.push_back(std::move(read));
    return true;
}

bool AsyncReadback::StartDrawn(const std::function<void(const std::shared_ptr<RenderTexture>& picture)>& draw,
                               int64_t tag) {
    GlFunctions* gl = CurrentGl();
    if (!gl || full()) return false;
    Read read = NewRead(tag);
    // The callback may throw; the picture goes back to the pool before the exception travels on.
    try {
        draw(read.picture);
    } catch (...) {
        Release(read);
        throw;
    }
    read.fence = gl->FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!read.fence) {
        Release(read);
        return false;
    }
    reads_.push_back(std::move(read));
    return true;
}

bool AsyncReadback::TakeOldest(std::vector<uint8_t>& rgba, int64_t& tag, bool& topDown, bool wait) {
    GlFunctions* gl = CurrentGl();
    // Without a context this empties the whole queue, so past the loop a waiting read implies that
    // gl is not null.
    while (!reads_.empty() && (!gl || reads_.front().generation != CurrentGlGeneration())) {
        Release(reads_.front());
        reads_.pop_front();
    }
    if (reads_.empty()) return false;
    Read& read = reads_.front();
    // One second at a time while waiting; a context that never finishes gives up after ten.
    constexpr GLuint64 kWaitNs = 1'000'000'000;
    const auto fence = static_cast<GLsync>(read.fence);
    // The flush bit sends the fence to the GPU; unflushed, it might never signal. A timeout of
    // zero only polls.
    GLenum status = gl->ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, wait ? kWaitNs : 0);
    // Counts from 1 because the wait above was the first: 1 + 9 seconds.
    for (int tries = 1; wait && status == GL_TIMEOUT_EXPIRED && tries < 10; ++tries) {
        status = gl->ClientWaitSync(fence, 0, kWaitNs);
    }
    // A poll that comes too early keeps the read queued for the next call. A wait that runs out,
    // or fails, goes on and drops it.
    if (status == GL_TIMEOUT_EXPIRED && !wait) return false;
    bool taken = false;
    if (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED) {
        // Drawn already: the read is a copy.
        taken = read.picture->ReadPixelsBottomUp(rgba);
        tag = read.tag;
        topDown = read.topDown;
    } else {
        LogError("AsyncReadback: the GPU did not finish a picture; it is dropped");
    }
    // Release comes before the pop because read refers to the front element.
    Release(read);
    reads_.pop_front();
    return taken;
}

}  // namespace engine
