/*
 * Tests the conversion of camera pictures to RGBA and the refusal of devices that cannot capture,
 * without needing a camera. ToRgba is static, so hand-written raw bytes and a JPEG encoded here
 * are passed to it directly, together with size and stride. Malformed input must give false. The
 * device test opens paths that are missing or not video devices and checks the logged cause and
 * the state the capture is left in.
 */
#include "platform/camera/V4l2Capture.h"

#include "engine/testing/LogCapture.h"

#include <linux/videodev2.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {
namespace {

struct Rgba {
    int r, g, b;
};

// The index counts pixels from the top left, row by row, so pixel 3 starts at byte 12. Colours may
// differ by the tolerance, but alpha must be exactly 255.
void ExpectPixel(const std::vector<uint8_t>& rgba, int index, Rgba expected, int tolerance, const std::string& what) {
    const uint8_t* p = &rgba[static_cast<size_t>(index) * 4];
    EXPECT_NEAR(p[0], expected.r, tolerance) << what << " pixel " << index << " red";
    EXPECT_NEAR(p[1], expected.g, tolerance) << what << " pixel " << index << " green";
    EXPECT_NEAR(p[2], expected.b, tolerance) << what << " pixel " << index << " blue";
    EXPECT_EQ(p[3], 255) << what << " pixel " << index << " alpha";
}

TEST(V4l2CaptureTest, RawFormatsBecomeRgbaRowByRow) {
    // Stride is the length of a source row in bytes, padding included. In the RGB24 case it is 4
    // for a 3-byte pixel, so the 99 after each pixel must be skipped. YUYV holds two pixels in
    // four bytes, Y U Y V, sharing one colour pair; with width 3 and stride 8 the third pixel uses
    // Y 235 and the Y of 0 after it belongs to no pixel.
    struct Case {
        const char* name;
        uint32_t fourcc;
        int width, height, stride;
        std::vector<uint8_t> data;
        std::vector<Rgba> pixels;
    };
    // Studio-range YUV: black is Y 16, white Y 235; (81, 90, 240) is red, (145, 54, 34) green.
    const std::vector<Case> cases = {
        {"YUYV black and white", V4L2_PIX_FMT_YUYV, 2, 1, 4, {16, 128, 235, 128}, {{0, 0, 0}, {255, 255, 255}}},
        {"YUYV red and green rows", V4L2_PIX_FMT_YUYV, 2, 2, 4, {81, 90, 81, 240, 145, 54, 145, 34},
         {{255, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 255, 0}}},
        {"UYVY byte order", V4L2_PIX_FMT_UYVY, 2, 1, 4, {90, 81, 240, 81}, {{255, 0, 0}, {255, 0, 0}}},
        {"YUYV odd width", V4L2_PIX_FMT_YUYV, 3, 1, 8, {16, 128, 235, 128, 235, 128, 0, 128},
         {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}}},
        {"RGB24 with padded rows", V4L2_PIX_FMT_RGB24, 1, 2, 4, {10, 20, 30, 99, 40, 50, 60, 99},
         {{10, 20, 30}, {40, 50, 60}}},
        {"BGR24", V4L2_PIX_FMT_BGR24, 1, 1, 3, {30, 20, 10}, {{10, 20, 30}}},
        {"GREY", V4L2_PIX_FMT_GREY, 2, 1, 2, {0, 200}, {{0, 0, 0}, {200, 200, 200}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        // Asserted, because the pixel checks below would index into an empty or short vector after
        // a failure.
        ASSERT_TRUE(V4l2Capture::ToRgba(c.fourcc, c.data.data(), c.data.size(), c.width, c.height, c.stride, rgba))
            << c.name;
        ASSERT_EQ(rgba.size(), static_cast<size_t>(c.width) * c.height * 4) << c.name;
        // A tolerance of 2 leaves room for rounding in the YUV conversion.
        for (size_t i = 0; i < c.pixels.size(); ++i) ExpectPixel(rgba, static_cast<int>(i), c.pixels[i], 2, c.name);
    }
}

TEST(V4l2CaptureTest, RefusesShortPicturesAndUnknownFormats) {
    std::vector<uint8_t> rgba;
    const std::vector<uint8_t> row(8, 128);
    // A 4x2 picture with 8 bytes a row needs 16 bytes, and only 8 are given.
    EXPECT_FALSE(V4l2Capture::ToRgba(V4L2_PIX_FMT_YUYV, row.data(), row.size(), 4, 2, 8, rgba)) << "one row of two";
    // The stride is 0 here, so the need follows from the width: 2 pixels * 3 bytes * 2 rows = 12.
    EXPECT_FALSE(V4l2Capture::ToRgba(V4L2_PIX_FMT_RGB24, row.data(), row.size(), 2, 2, 0, rgba)) << "8 of 12 bytes";
    EXPECT_FALSE(V4l2Capture::ToRgba(V4L2_PIX_FMT_NV12, row.data(), row.size(), 2, 2, 2, rgba)) << "not read";
    EXPECT_FALSE(V4l2Capture::ToRgba(V4L2_PIX_FMT_GREY, nullptr, 0, 2, 2, 2, rgba));
    // A zero width is refused even though there is data.
    EXPECT_FALSE(V4l2Capture::ToRgba(V4L2_PIX_FMT_GREY, row.data(), row.size(), 0, 2, 2, rgba));
}

// A JPEG of `width` x `height`, left half red and right half blue.
std::vector<uint8_t> EncodeJpeg(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // With width 32, columns 0 to 15 are red and 16 to 31 blue.
            p[0] = x < width / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < width / 2 ? 0 : 255;
        }
    }
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Null and zero make jpeg_mem_dest allocate the output itself and grow it as needed; the
    // caller then owns it.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space, so that has to be set first; the quality
    // comes after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(info.next_scanline) * width * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and size are final only after jpeg_finish_compress, so the copy waits until
    // here.
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(V4l2CaptureTest, MotionJpegDecodesAndBrokenPicturesAreRefused) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(32, 16);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(V4l2Capture::ToRgba(V4L2_PIX_FMT_MJPEG, jpeg.data(), jpeg.size(), 32, 16, 0, rgba));
    // Row 8, column 4, which is pixel 260. Columns 4 and 28 lie well away from the colour edge at
    // 16, where JPEG blurs the halves together; the wide tolerance covers the remaining loss.
    ExpectPixel(rgba, 8 * 32 + 4, {255, 0, 0}, 24, "left half");
    ExpectPixel(rgba, 8 * 32 + 28, {0, 0, 255}, 24, "right half");

    EXPECT_FALSE(V4l2Capture::ToRgba(V4L2_PIX_FMT_MJPEG, jpeg.data(), jpeg.size(), 64, 16, 0, rgba))
        << "a picture of another size than the device said";
    // Holds no 0xFF byte, so there is no JPEG marker to find.
    const std::vector<uint8_t> noise(600, 0x5A);
    EXPECT_FALSE(V4l2Capture::ToRgba(V4L2_PIX_FMT_MJPEG, noise.data(), noise.size(), 32, 16, 0, rgba));
    // Cut short: decodes what is there (libjpeg fills the rest) or refuses; never reads past the end.
    V4l2Capture::ToRgba(V4L2_PIX_FMT_MJPEG, jpeg.data(), jpeg.size() / 2, 32, 16, 0, rgba);
}

// The path is the one expected in the log, which can differ from the name passed in: "97" becomes
// /dev/video97. /dev/null does open, so it reaches the later check and gives another cause.
TEST(V4l2CaptureTest, DevicesThatCannotCaptureAreRefusedWithTheirPath) {
    struct Case {
        const char* device;
        const char* path;
        const char* cause;
    };
    const Case cases[] = {
        {"/dev/jollyhop-no-such-camera", "/dev/jollyhop-no-such-camera", "cannot open the device"},
        {"97", "/dev/video97", "cannot open the device"},
        {"/dev/null", "/dev/null", "not a video device"},
    };
    for (const Case& c : cases) {
        // New for each case, so errors of an earlier device are not counted.
        engine::testing::LogCapture log;
        V4l2Capture capture;
        EXPECT_FALSE(capture.Open(c.device, 1280, 720, 30)) << c.device;
        EXPECT_FALSE(capture.IsOpen());
        EXPECT_EQ(log.Count(engine::LogLevel::Error, std::string(c.path) + ": " + c.cause), 1) << c.device;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        // After a failed open, reading must return false and the format must stay empty.
        EXPECT_FALSE(capture.Read(rgba, width, height, 0));
        EXPECT_TRUE(capture.format().empty());
    }
}

}  // namespace
}  // namespace platform
