#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixel layouts of CPU images and read-backs. Rows run top-down, no padding.
enum class PixelFormat { RGB24, RGBA32 };

inline int BytesPerPixel(PixelFormat format) { return format == PixelFormat::RGB24 ? 3 : 4; }

// A CPU image: `pixels` holds width * height * BytesPerPixel(format) bytes, rows top-down.
struct Image {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA32;
    std::vector<uint8_t> pixels;
};

// JPEG (libjpeg-turbo) and PNG (libpng) encoding and decoding. Failures throw
// std::runtime_error naming the cause; malformed input never crashes.
class ImageCodec {
public:
    // `quality` 1..100.
    static std::vector<uint8_t> EncodeJpeg(const Image& image, int quality = 75);
    static std::vector<uint8_t> EncodePng(const Image& image);
    // JPEG or PNG by signature; the result is RGBA32.
    static Image Decode(const std::vector<uint8_t>& bytes);
    static Image DecodeFile(const std::string& path);
    // PNG for ".png", JPEG for ".jpg"/".jpeg" (any letter case); anything else throws.
    static void WriteFile(const std::string& path, const Image& image, int jpegQuality = 90);
    // The same pixels in another layout (alpha dropped, or set to opaque).
    static Image Convert(const Image& image, PixelFormat format);
};

}  // namespace engine
