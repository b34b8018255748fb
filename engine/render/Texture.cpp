/*
 * Keeps RGBA pixels on the CPU and copies them to a GL texture when it is bound. Pixel writers
 * change pixels_ and raise dirty_, the sampling setters raise samplingDirty_, and neither calls
 * GL. BindHandle gets a GL name from EnsureGlTexture, uploads if dirty_ is set, then lets
 * ApplySampling send filter and wrap settings. The name is tied to a context generation, so a new
 * context gets a new texture filled from the CPU copy.
 */
#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/render/GlFunctions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {
constexpr int kTextureMaxSide = 16384;

// Keeps both sides in 1 to 16384, so a zero or negative size still gives a one-pixel side and
// pixels_ is never empty after construction or Resize.
int CheckedSide(int side) { return std::clamp(side, 1, kTextureMaxSide); }

std::shared_ptr<Texture> Solid(const Color& color, const char* name) {
    auto texture = std::make_shared<Texture>(1, 1);
    texture->Fill(color);
    texture->SetName(name);
    return texture;
}
}  // namespace

Texture::Texture(int width, int height) : width_(CheckedSide(width)), height_(CheckedSide(height)) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

Texture::~Texture() { ReleaseGl(); }

void Texture::SetFilterMode(FilterMode mode) {
    if (mode == filterMode_) return;
    filterMode_ = mode;
    samplingDirty_ = true;
    // Mip levels are generated in BindHandle's upload branch, so switching to trilinear has to
    // force an upload even though the pixels are the same.
    if (mode == FilterMode::Trilinear) dirty_ = true;  // needs mip levels
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    if (mode == wrapMode_) return;
    wrapMode_ = mode;
    samplingDirty_ = true;
}

void Texture::SetPixels(const std::vector<uint8_t>& rgba) {
    if (rgba.size() != pixels_.size()) {
        throw std::invalid_argument("Texture::SetPixels: " + std::to_string(rgba.size()) + " bytes for a " +
                                    std::to_string(width_) + "x" + std::to_string(height_) + " texture");
    }
    pixels_ = rgba;
    PixelsChanged();
}

void Texture::SetPixels(int x, int y, int w, int h, const uint8_t* rgba) {
    // The rectangle is cut to the texture, but the source keeps its full row length w. With x =
    // -2, w = 5 and a width of 10, columns 0 to 2 are written and each source row is read from its
    // third pixel.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row) {
        const uint8_t* src = rgba + (static_cast<size_t>(row - y) * w + (x0 - x)) * 4;
        std::memcpy(&pixels_[(static_cast<size_t>(row) * width_ + x0) * 4], src, static_cast<size_t>(x1 - x0) * 4);
    }
    PixelsChanged();
}

void Texture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const uint32_t packed = color.ToRgba8();
    std::memcpy(&pixels_[(static_cast<size_t>(y) * width_ + x) * 4], &packed, 4);
    PixelsChanged();
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::Fill(const Color& color) {
    const uint32_t packed = color.ToRgba8();
    for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], &packed, 4);
    PixelsChanged();
}

void Texture::Resize(int width, int height) {
    width_ = CheckedSide(width);
    height_ = CheckedSide(height);
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    PixelsChanged();
}

void Texture::LoadImage(const Image& image) {
    Image rgba = ImageCodec::Convert(image, PixelFormat::RGBA32);
    Resize(rgba.width, rgba.height);
    // Resize may have clamped the size. The buffer is taken over when the sizes agree, which keeps
    // pixels_ at width_ * height_ * 4 bytes; otherwise the transparent pixels from Resize stay.
    // Resize has already marked the change.
    if (rgba.width == width_ && rgba.height == height_) pixels_ = std::move(rgba.pixels);
}

bool Texture::LoadImage(const std::vector<uint8_t>& bytes) {
    try {
        // Decoding finishes before the texture is touched, so a decoding exception leaves the old
        // size and pixels in place.
        LoadImage(ImageCodec::Decode(bytes));
        return true;
    } catch (const std::exception& e) {
        LogError(std::string("Texture: cannot load image: ") + e.what());
        return false;
    }
}

Image Texture::ReadPixels(PixelFormat format) const {
    Image image{width_, height_, PixelFormat::RGBA32, pixels_};
    return ImageCodec::Convert(image, format);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    try {
        auto texture = std::make_shared<Texture>(1, 1);
        texture->LoadImage(ImageCodec::DecodeFile(path));
        texture->SetName(path);
        return texture;
    } catch (const std::exception& e) {
        LogError(std::string("Texture: cannot load image, using the placeholder: ") + e.what());
        return MakePlaceholder();
    }
}

std::shared_ptr<Texture> Texture::MakePlaceholder() {
    constexpr int kSide = 8;
    auto texture = std::make_shared<Texture>(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Halving the coordinates makes squares of 2 by 2 pixels: (0, 0) and (1, 1) are
            // magenta, (2, 0) is black, (2, 2) is magenta again.
            texture->SetPixel(x, y, ((x / 2 + y / 2) % 2 == 0) ? Color::Magenta() : Color::Black());
        }
    }
    texture->SetFilterMode(FilterMode::Point);
    texture->SetName("placeholder");
    return texture;
}

// All callers share this one object, so changing its pixels or settings would show wherever it is
// used.
const std::shared_ptr<Texture>& Texture::White() {
    static const std::shared_ptr<Texture> white = Solid(Color::White(), "white");
    return white;
}

const std::shared_ptr<Texture>& Texture::Black() {
    static const std::shared_ptr<Texture> black = Solid(Color::Black(), "black");
    return black;
}

bool Texture::opaque() const {
    if (!opacityKnown_) {
        opaque_ = !pixels_.empty();
        // Alpha is the fourth byte of each pixel. The loop stops at the first value below 255, and
        // the answer is kept until PixelsChanged clears opacityKnown_.
        for (size_t i = 3; opaque_ && i < pixels_.size(); i += 4) opaque_ = pixels_[i] == 255;
        opacityKnown_ = true;
    }
    return opaque_;
}

unsigned Texture::EnsureGlTexture() {
    GlFunctions* gl = CurrentGl();
    if (!gl) return 0;
    if (glName_ != 0 && glGeneration_ != CurrentGlGeneration()) {
        glName_ = 0;  // belonged to a context that is gone
    }
    if (glName_ == 0) {
        gl->GenTextures(1, &glName_);
        glGeneration_ = CurrentGlGeneration();
        // A fresh GL texture has neither pixels nor our settings, so both are marked as pending.
        dirty_ = true;
        samplingDirty_ = true;
    }
    // The texture stays bound on return; the upload in BindHandle and the parameter calls in
    // ApplySampling act on whichever texture is bound.
    gl->BindTexture(GL_TEXTURE_2D, glName_);
    return glName_;
}

void Texture::ApplySampling() {
    GlFunctions* gl = CurrentGl();
    if (!samplingDirty_ || !gl) return;
    const GLint wrap = wrapMode_ == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    if (filterMode_ == FilterMode::Point) minFilter = magFilter = GL_NEAREST;
    // Magnification has no mipmap filters in GL, so trilinear changes the minifying filter alone.
    if (filterMode_ == FilterMode::Trilinear) minFilter = GL_LINEAR_MIPMAP_LINEAR;
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    samplingDirty_ = false;
}

unsigned Texture::BindHandle() {
    if (EnsureGlTexture() == 0) return 0;
    GlFunctions* gl = CurrentGl();
    if (dirty_) {
        // Rows are packed without padding, and the alignment is context state that another upload
        // may have changed. At an alignment of 8, a row of 3 pixels (12 bytes) would be read as
        // 16.
        gl->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        if (filterMode_ == FilterMode::Trilinear) gl->GenerateMipmap(GL_TEXTURE_2D);
        dirty_ = false;
    }
    ApplySampling();
    return glName_;
}

void Texture::ReleaseGl() {
    // A name from an earlier context is dropped without deleting it, because the same number may
    // now belong to another texture in the current context.
    if (glName_ != 0 && glGeneration_ == CurrentGlGeneration() && CurrentGl()) {
        CurrentGl()->DeleteTextures(1, &glName_);
    }
    glName_ = 0;
    dirty_ = true;
    samplingDirty_ = true;
}

}  // namespace engine
