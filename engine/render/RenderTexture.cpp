/*
 * Gives a texture GPU storage that can be drawn into and reads it back. BindTarget is the centre:
 * it makes the colour storage, depth buffer and framebuffer on first use, and sampling, clearing
 * and read-backs go through it when no target exists yet, so they need no set-up call. Resize only
 * releases; the next bind allocates at the new size. targetGeneration_ records the GL generation
 * in which the framebuffer and depth names were made, and names from another generation are
 * dropped, not used.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/GlFunctions.h"

#include <cstring>

namespace engine {

RenderTexture::RenderTexture(int width, int height) : Texture(width, height) {
    // The pixels live on the GPU; no CPU copy is kept.
    pixels_.clear();
    // Clearing alone keeps the vector's capacity; shrink_to_fit asks for that memory back.
    pixels_.shrink_to_fit();
}

RenderTexture::~RenderTexture() { ReleaseTarget(); }

void RenderTexture::Resize(int width, int height) {
    Texture::Resize(width, height);
    pixels_.clear();
    pixels_.shrink_to_fit();
    // The old attachments have the old size, so both the target and the texture go. What was drawn
    // is lost, and the next BindTarget starts from a cleared target.
    ReleaseTarget();
    ReleaseGl();
}

unsigned RenderTexture::BindHandle() {
    GlFunctions* gl = CurrentGl();
    if (!gl) return 0;
    // Sampling happens while another target is bound; keep that binding.
    GLint previous = 0;
    gl->GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Binding the target first makes sure glName_ has storage to sample, even if nothing was drawn
    // yet. It also moves the framebuffer binding, hence the save and restore around it.
    const bool ready = BindTarget();
    gl->BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!ready) return 0;
    CurrentGl()->BindTexture(GL_TEXTURE_2D, glName_);
    ApplySampling();
    return glName_;
}

bool RenderTexture::BindTarget() {
    GlFunctions* gl = CurrentGl();
    if (!gl) return false;
    // Names made under another generation mean nothing in this one, so they are zeroed without
    // deleting, and the block below builds a new target.
    if (framebuffer_ != 0 && targetGeneration_ != CurrentGlGeneration()) {
        framebuffer_ = 0;
        depthBuffer_ = 0;
    }
    if (framebuffer_ == 0) {
        EnsureGlTexture();
        // The null pointer allocates storage of this size without uploading any pixels.
        gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        ApplySampling();
        dirty_ = false;
        gl->GenFramebuffers(1, &framebuffer_);
        gl->GenRenderbuffers(1, &depthBuffer_);
        targetGeneration_ = CurrentGlGeneration();
        gl->BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        gl->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        gl->BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glName_, 0);
        gl->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        if (gl->CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            LogError("RenderTexture: framebuffer " + std::to_string(width_) + "x" + std::to_string(height_) +
                     " is incomplete");
            // Zeroes the names again, so a later call retries the creation instead of binding an
            // incomplete framebuffer.
            ReleaseTarget();
            return false;
        }
        // A new target starts transparent black, as a read-back before any draw expects.
        gl->Disable(GL_SCISSOR_TEST);
        gl->ClearColor(0, 0, 0, 0);
        gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }
    gl->BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

bool RenderTexture::Clear(const Color& color) {
    GlFunctions* gl = CurrentGl();
    if (!gl) return false;
    // The drawing and reading bindings can differ, and BindTarget sets both, so each is saved and
    // put back by itself. The scissor, clear colour and depth mask set below are not restored.
    GLint previousDraw = 0, previousRead = 0;
    gl->GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    gl->GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    const bool ready = BindTarget();
    if (ready) {
        gl->Disable(GL_SCISSOR_TEST);
        gl->ClearColor(color.r, color.g, color.b, color.a);
        // glClear obeys the depth write mask; with it off, the old depth would survive.
        gl->DepthMask(GL_TRUE);
        gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    gl->BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return ready;
}

Image RenderTexture::ReadPixels(PixelFormat format) const {
    Image image;
    image.width = width_;
    image.height = height_;
    image.format = PixelFormat::RGBA32;
    // Zeroed up front, so a failed bind returns a transparent black image of full size.
    image.pixels.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    auto* self = const_cast<RenderTexture*>(this);
    if (self->BindTarget()) {
        GlFunctions* gl = CurrentGl();
        // Alignment 1 packs rows without padding, which the stride of width * 4 below relies on.
        gl->PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
        // Leaves framebuffer 0 bound, not the caller's; whoever draws next must bind its own
        // target.
        gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL rows run bottom-up.
        const size_t stride = static_cast<size_t>(width_) * 4;
        std::vector<uint8_t> row(stride);
        // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places,
        // and the middle row 2 stays.
        for (int y = 0; y < height_ / 2; ++y) {
            uint8_t* a = &image.pixels[y * stride];
            uint8_t* b = &image.pixels[(height_ - 1 - y) * stride];
            std::memcpy(row.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row.data(), stride);
        }
    }
    return ImageCodec::Convert(image, format);
}

bool RenderTexture::ReadPixelsBottomUp(std::vector<uint8_t>& rgba) const {
    return ReadPixelsBottomUp(rgba, 0, 0, width_, height_);
}

bool RenderTexture::ReadPixelsBottomUp(std::vector<uint8_t>& rgba, int x, int y, int width, int height) const {
    // The rectangle must lie wholly inside and is not clipped: on a 64 wide texture, x 60 with
    // width 8 ends at 68 and is refused.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ || y + height > height_) return false;
    auto* self = const_cast<RenderTexture*>(this);
    GlFunctions* gl = CurrentGl();
    if (!gl) return false;
    GLint previousRead = 0;
    gl->GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    if (framebuffer_ == 0 || targetGeneration_ != CurrentGlGeneration()) {
        // First use: made (and cleared) through the drawing binding, which is then put back.
        GLint previousDraw = 0;
        gl->GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
        const bool ready = self->BindTarget();
        gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        if (!ready) {
            gl->BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
            return false;
        }
    }
    // Bound for reading only: a driver then waits for this target's drawing, not for the
    // drawing into whatever is bound for drawing.
    gl->BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Resized only after each check has passed, so the failing paths leave the caller's buffer as
    // it was.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    gl->PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl->BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return true;
}

void RenderTexture::ReleaseTarget() {
    GlFunctions* gl = CurrentGl();
    // Deletes only names of the current generation, since an old number could by now belong to
    // another object. The members are zeroed in either case, so a second call does nothing.
    if (gl && targetGeneration_ == CurrentGlGeneration()) {
        if (framebuffer_) gl->DeleteFramebuffers(1, &framebuffer_);
        if (depthBuffer_) gl->DeleteRenderbuffers(1, &depthBuffer_);
    }
    framebuffer_ = 0;
    depthBuffer_ = 0;
}

}  // namespace engine
