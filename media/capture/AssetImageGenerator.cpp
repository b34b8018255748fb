/*
 * Turns the first frame of a video into a small picture file. Decoding and scaling run on a worker
 * thread, the texture is made on the main thread, and ImageUtils then encodes and stores it.
 * Failure to open, to read or to get a non-empty frame ends in the same error, raised only after
 * the return to the main thread.
 */
#include "media/capture/AssetImageGenerator.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoFrame.h"
#include "foundation/logging/Logger.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

// Limit in pixels for the longer side; smaller frames keep their size and are not enlarged.
constexpr int kMaxSide = 240;

// Box-filtered down-scale so that the longer side is at most kMaxSide.
engine::Image Scaled(const engine::VideoFrame& frame) {
    // A 1920x1080 frame gives a scale of 0.125 and a 240x135 picture.
    const int longer = std::max(frame.width, frame.height);
    const double scale = longer > kMaxSide ? static_cast<double>(kMaxSide) / longer : 1.0;
    engine::Image image;
    // At least one pixel: a 1x1000 frame would otherwise round 0.24 down to a width of 0.
    image.width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
    image.height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    image.format = engine::PixelFormat::RGBA32;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        // Source rows y0 up to, but not including, y1 feed this output row. Integer edges make
        // neighbouring boxes meet without gap or overlap; 1080 rows onto 135 give 8 rows each. The
        // max keeps a box from being empty, which would make count zero below.
        const int y0 = y * frame.height / image.height;
        const int y1 = std::max(y0 + 1, (y + 1) * frame.height / image.height);
        for (int x = 0; x < image.width; ++x) {
            const int x0 = x * frame.width / image.width;
            const int x1 = std::max(x0 + 1, (x + 1) * frame.width / image.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = &frame.rgba[(static_cast<size_t>(sy) * frame.width + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            }
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            uint8_t* out = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            // The division drops the remainder, so an average of 254.5 is stored as 254.
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(sum[c] / count);
        }
    }
    return image;
}

}  // namespace

engine::Task<void> AssetImageGenerator::GenerateAsync(std::string videoPath, Size size,
                                                      ImageUtils::OutputType outputType, std::string filePath) {
    const auto stopwatch = std::chrono::steady_clock::now();
    // Checked before the thread switch, so an unsupported size costs no decoding.
    if (size != Size::Size240) {
        throw std::invalid_argument("AssetImageGenerator: size " + std::to_string(static_cast<int32_t>(size)));
    }
    co_await engine::SwitchToThreadPool();
    // Stays empty on failure, which carries the result across the thread switch without throwing
    // on the worker.
    std::optional<engine::Image> picture;
    {
        // The inner scope destroys the decoder and the full-size frame on the worker, before the
        // switch back.
        engine::VideoDecoder decoder;
        engine::VideoFrame frame;
        if (decoder.Open(videoPath) && decoder.ReadFrame(frame) && frame.width > 0 && frame.height > 0) {
            picture = Scaled(frame);
        }
    }
    co_await engine::SwitchToMainThread();
    if (!picture) {
        Logger::LogError("Failed to generate asset image");
        throw std::runtime_error("AssetImageGenerator: no picture in " + videoPath);
    }
    auto texture = std::make_shared<engine::Texture>(picture->width, picture->height);
    texture->LoadImage(*picture);
    // The texture is moved, so this coroutine holds no reference to it while the save runs.
    co_await ImageUtils::SaveTextureAsync(std::move(texture), outputType, filePath, false);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopwatch).count();
    engine::LogInfo(fmt::format("AssetImageGenerator: Generated image in {}ms. Saved to: {}", ms, filePath));
}

}  // namespace Fizzmoor::Common
