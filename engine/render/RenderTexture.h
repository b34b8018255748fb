#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <vector>

namespace engine {

// A texture cameras draw into (a GL framebuffer with a colour texture and a 24-bit depth buffer).
// It lives on the GPU: its contents are read back with ReadPixels, which needs the render
// system's context; with none the read-back is transparent black. Main thread.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height);
    ~RenderTexture() override;

    void Resize(int width, int height) override;
    // The GPU contents, rows top-down.
    Image ReadPixels(PixelFormat format) const override;
    // The GPU contents as RGBA32 rows bottom-up, as GL stores them, into `rgba` (resized to fit), bound
    // for reading only (the driver waits for this target's drawing alone); no clearing, turning or
    // converting, for read-backs every frame (recordings). False, `rgba` unchanged, with no context.
    bool ReadPixelsBottomUp(std::vector<uint8_t>& rgba) const;
    // The same for the rectangle x, y, width, height (from the bottom-left; inside the texture).
    bool ReadPixelsBottomUp(std::vector<uint8_t>& rgba, int x, int y, int width, int height) const;

    unsigned BindHandle() override;
    bool flippedVertically() const override { return true; }
    // What cameras drew is not known on the CPU.
    bool opaque() const override { return false; }

    // Binds the framebuffer for drawing (creating it on first use); false with no context or when
    // the driver refuses it.
    bool BindTarget();
    // Fills the colour with `color` and clears the depth; false with no context. The bindings
    // are put back.
    bool Clear(const Color& color);

private:
    friend class AsyncReadback;
    void ReleaseTarget();

    unsigned framebuffer_ = 0;
    unsigned depthBuffer_ = 0;
    unsigned targetGeneration_ = 0;
};

}  // namespace engine
