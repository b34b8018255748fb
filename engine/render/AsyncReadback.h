#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class RenderTexture;

// Reads pictures of render targets back to the CPU without waiting for the GPU: Start queues a
// copy of a rectangle of a target, scaled to this read-back's size, into a picture of its own
// (StartDrawn lets the caller draw that picture), and the picture is read once the GPU has drawn
// it (a fence tells), normally a frame later, so the read is a copy. A copy of a target the GPU
// is still drawing waits for that drawing (Mesa's software rasteriser does), so copy targets
// finished earlier, such as the screen before a frame is drawn into it. At most `slots` reads
// wait at a time. Pictures are RGBA32. Reads of a GL context that has gone are dropped. Main
// thread.
class AsyncReadback {
public:
    AsyncReadback(int width, int height, int slots = 3);
    ~AsyncReadback();
    AsyncReadback(const AsyncReadback&) = delete;
    AsyncReadback& operator=(const AsyncReadback&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Reads started and not yet taken.
    int waiting() const { return static_cast<int>(reads_.size()); }
    bool full() const { return waiting() >= slots_; }

    // Queues a read of `source`'s pixels in `rect` (x, y, width, height from the bottom-left),
    // scaled to this size, carrying `tag`. False with no render context, when every slot waits, or
    // when the rectangle is empty.
    bool Start(RenderTexture& source, glm::ivec4 rect, int64_t tag);
    // Queues a read of a picture that `draw` draws into (a target of this size, holding an earlier
    // picture), carrying `tag`. False with no render context or when every slot waits.
    bool StartDrawn(const std::function<void(const std::shared_ptr<RenderTexture>& picture)>& draw, int64_t tag);
    // The oldest read, once the GPU has carried it out (with `wait`, after waiting for it): its
    // pixels into `rgba` (resized to fit), its tag and which way its rows run: top-down for Start's
    // copies, bottom-up (as GL stores them) for StartDrawn's pictures. False when there is none
    // or it is not done.
    bool TakeOldest(std::vector<uint8_t>& rgba, int64_t& tag, bool& topDown, bool wait);

private:
    struct Read {
        std::shared_ptr<RenderTexture> picture;
        void* fence = nullptr;
        int64_t tag = 0;
        bool topDown = false;
        unsigned generation = 0;
    };
    void Release(Read& read);
    // A read with `tag` of this context, its picture taken from the free ones when there is one.
    Read NewRead(int64_t tag);

    int width_;
    int height_;
    int slots_;
    std::deque<Read> reads_;
    // Pictures of finished reads, for reuse.
    std::vector<std::shared_ptr<RenderTexture>> free_;
};

}  // namespace engine
