#pragma once

#include "engine/render/Color.h"
#include "engine/render/ImageCodec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

// An RGBA32 texture: CPU pixels (rows top-down) that are uploaded to the GPU at the next draw
// after a change, so textures can be made and filled with no render context (tests, loaders).
// Share them with std::shared_ptr. Main thread.
class Texture {
public:
    // Transparent black pixels.
    Texture(int width, int height);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode);
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode);
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Replaces every pixel; `rgba` holds width * height * 4 bytes, rows top-down. Throws
    // std::invalid_argument on a size mismatch.
    void SetPixels(const std::vector<uint8_t>& rgba);
    // Writes `rgba` (w * h * 4 bytes, rows top-down) at (x, y) from the top-left; clipped.
    void SetPixels(int x, int y, int w, int h, const uint8_t* rgba);
    // (x, y) from the top-left; outside pixels are ignored (set) or transparent (get).
    void SetPixel(int x, int y, const Color& color);
    Color GetPixel(int x, int y) const;
    void Fill(const Color& color);
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // New size, transparent pixels.
    virtual void Resize(int width, int height);
    // The texture takes the image's size and pixels.
    void LoadImage(const Image& image);
    // Decodes PNG or JPEG bytes; false (pixels unchanged) with a logged error when they are not
    // a valid image.
    bool LoadImage(const std::vector<uint8_t>& bytes);

    // The pixels as a CPU image: the CPU copy here, the GPU contents for a render texture.
    virtual Image ReadPixels(PixelFormat format) const;

    // A PNG or JPEG file; a missing or broken file logs an error and gives the placeholder
    // (a magenta and black checker), never null.
    static std::shared_ptr<Texture> Load(const std::string& path);
    static std::shared_ptr<Texture> MakePlaceholder();
    // Shared 1x1 textures; made on first use.
    static const std::shared_ptr<Texture>& White();
    static const std::shared_ptr<Texture>& Black();

    // Render-context side (engine/render internal): the GL name, uploading pending changes first.
    virtual unsigned BindHandle();
    // GL stores render-target rows bottom-up; drawing such a texture flips v.
    virtual bool flippedVertically() const { return false; }
    // Every pixel has full alpha, so drawing it untinted covers what is below (known from the CPU
    // pixels, checked once per change; never for a render texture).
    virtual bool opaque() const;

protected:
    // Creates (or re-creates after a context change) the GL texture with the current sampling
    // settings; returns its name, 0 with no context.
    unsigned EnsureGlTexture();
    void ReleaseGl();
    void ApplySampling();
    // The CPU pixels changed: upload them at the next draw and look at their alpha again.
    void PixelsChanged() {
        dirty_ = true;
        opacityKnown_ = false;
    }

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::string name_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Clamp;
    unsigned glName_ = 0;
    unsigned glGeneration_ = 0;
    bool dirty_ = true;
    bool samplingDirty_ = true;
    mutable bool opacityKnown_ = false;
    mutable bool opaque_ = false;
};

}  // namespace engine
