/*
 * Checks the image codec by encoding a computed gradient and comparing what comes back, exactly
 * for PNG and within a tolerance for JPEG. Broken input must end in an exception. The oversized
 * files are real encoder output with only the size fields, and the PNG checksum, patched, so the
 * claimed size is what gets refused.
 */
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace engine {
namespace {

// Red follows x and green follows y, so swapped axes or channels would show. Both sides must be at
// least 2, because the ramps divide by width - 1 and height - 1. At width 37, x 18 gives 127 and x
// 36 gives 255.
Image Gradient(int width, int height, PixelFormat format) {
    Image image{width, height, format, {}};
    const int step = BytesPerPixel(format);
    image.pixels.resize(static_cast<size_t>(width) * height * step);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * step];
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            p[2] = 128;
            if (step == 4) p[3] = static_cast<uint8_t>(255 - x);
        }
    }
    return image;
}

TEST(ImageCodecTest, PngRoundTripIsExactForBothLayouts) {
    for (PixelFormat format : {PixelFormat::RGBA32, PixelFormat::RGB24}) {
        const Image original = Gradient(37, 21, format);
        const Image decoded = ImageCodec::Decode(ImageCodec::EncodePng(original));
        ASSERT_EQ(decoded.width, 37);
        ASSERT_EQ(decoded.height, 21);
        // Converting back first keeps the test independent of the layout Decode chooses.
        EXPECT_EQ(ImageCodec::Convert(decoded, format).pixels, original.pixels);
    }
}

TEST(ImageCodecTest, JpegRoundTripIsCloseAndQualityChangesTheSize) {
    const Image original = Gradient(64, 48, PixelFormat::RGB24);
    const std::vector<uint8_t> good = ImageCodec::EncodeJpeg(original, 95);
    const std::vector<uint8_t> poor = ImageCodec::EncodeJpeg(original, 10);
    EXPECT_LT(poor.size(), good.size());
    ASSERT_GE(good.size(), 3u);
    // FF D8 is the marker that starts every JPEG.
    EXPECT_EQ(good[0], 0xFF);
    EXPECT_EQ(good[1], 0xD8);
    const Image decoded = ImageCodec::Convert(ImageCodec::Decode(good), PixelFormat::RGB24);
    ASSERT_EQ(decoded.width, 64);
    ASSERT_EQ(decoded.height, 48);
    int worst = 0;
    for (size_t i = 0; i < original.pixels.size(); ++i) {
        // The bytes are promoted to int, so the difference can go negative before abs. The limit
        // below is for the worst single channel value.
        worst = std::max(worst, std::abs(original.pixels[i] - decoded.pixels[i]));
    }
    EXPECT_LE(worst, 12);
    // RGBA input is encoded without its alpha; decoding gives opaque pixels.
    const Image fromRgba = ImageCodec::Decode(ImageCodec::EncodeJpeg(Gradient(16, 16, PixelFormat::RGBA32)));
    EXPECT_EQ(fromRgba.pixels[3], 255);
}

// The PNG chunk checksum (CRC-32 over type and data).
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The mask is all ones when the low bit is set and zero otherwise, which applies the
        // polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

TEST(ImageCodecTest, MalformedDataThrowsInsteadOfCrashing) {
    const Image original = Gradient(16, 16, PixelFormat::RGB24);
    std::vector<uint8_t> jpeg = ImageCodec::EncodeJpeg(original);
    std::vector<uint8_t> png = ImageCodec::EncodePng(original);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + 30)},
    };
    // A PNG header claiming 100000 x 100000 pixels (IHDR width and height patched).
    std::vector<uint8_t> huge = png;
    // Width follows the 8-byte signature and the chunk's length and type, at 16, with height at
    // 20. Both are big-endian: 00 01 86 A0 is 100000.
    for (int i : {16, 20}) {
        huge[i] = 0x00, huge[i + 1] = 0x01, huge[i + 2] = 0x86, huge[i + 3] = 0xA0;
    }
    // Covers 4 type bytes and 13 data bytes from offset 12, so the checksum sits at 29. A stale
    // one could get the file refused for the wrong reason.
    const uint32_t crc = Crc32(&huge[12], 17);
    for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    // A JPEG frame header claiming 60000 x 60000 pixels (SOF0 height and width patched).
    std::vector<uint8_t> hugeJpeg = jpeg;
    // After FF C0 come two length bytes and one precision byte, then height at +5 and width at +7.
    // EA 60 is 60000.
    for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i) {
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = 0xEA, hugeJpeg[i + 6] = 0x60, hugeJpeg[i + 7] = 0xEA, hugeJpeg[i + 8] = 0x60;
            break;
        }
    }
    for (const Case& c : cases) {
        EXPECT_THROW(ImageCodec::Decode(c.bytes), std::runtime_error) << c.name;
    }
    for (const std::vector<uint8_t>* forged : {&huge, &hugeJpeg}) {
        try {
            ImageCodec::Decode(*forged);
            ADD_FAILURE() << "a forged size was decoded";
        } catch (const std::runtime_error& e) {
            // The message is checked too, since another decoding error would have the same type.
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
        }
    }
    // A 4 x 4 RGBA32 image needs 64 bytes, not 10.
    EXPECT_THROW(ImageCodec::EncodePng(Image{4, 4, PixelFormat::RGBA32, std::vector<uint8_t>(10)}), std::runtime_error);
    EXPECT_THROW(ImageCodec::DecodeFile("/nonexistent/picture.png"), std::runtime_error);
}

}  // namespace
}  // namespace engine
