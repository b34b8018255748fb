/*
 * Saves a texture as a JPEG so that the final path holds either a complete picture or whatever was
 * there before. The pixels are copied first, then a worker encodes them, writes a temporary file
 * beside the target and renames it into place. Errors are carried back and thrown on the main
 * thread.
 */
#include "media/capture/ImageUtils.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

// Writes all bytes and forces them to disk, or throws. The file is closed on failure too, so no
// handle is leaked.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error(fmt::format("ImageUtils: cannot write {}: {}", path, std::strerror(errno)));
    std::setvbuf(file, nullptr, _IOFBF, 4096);
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // The error number is kept at once, because the fclose below may overwrite errno.
    int writeError = written == bytes.size() ? 0 : errno;
    // On disk before the rename, so the final name never holds a torn picture.
    if (writeError == 0 && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) writeError = errno;
    // A failing close counts as a failed write, even when the earlier steps succeeded.
    const bool closed = std::fclose(file) == 0;
    if (writeError != 0 || !closed) {
        throw std::runtime_error(fmt::format("ImageUtils: cannot write {}: {}", path,
                                             std::strerror(writeError != 0 ? writeError : errno)));
    }
}

}  // namespace

engine::Task<void> ImageUtils::SaveTextureAsync(std::shared_ptr<engine::Texture> texture, OutputType outputType,
                                                std::string filePath, bool) {
    const auto stopwatch = std::chrono::steady_clock::now();
    if (outputType != OutputType::Jpeg) {
        throw std::invalid_argument("ImageUtils: output type " + std::to_string(static_cast<int32_t>(outputType)));
    }
    if (!texture) throw std::invalid_argument("ImageUtils: no texture");
    engine::Image image;
    image.width = texture->width();
    image.height = texture->height();
    image.format = engine::PixelFormat::RGBA32;
    // A copy of the pixels, so the worker needs no access to the texture, and the reference can be
    // dropped before the thread switch.
    image.pixels = texture->pixels();
    texture.reset();

    // A hidden name beside the picture: folder scans never take it for a session file.
    static std::atomic<int> serial{0};
    const std::filesystem::path target(filePath);
    // For "a/pic.jpg" in process 42 the first save uses "a/.pic.jpg.42-0.tmp". The serial
    // separates saves of the same target within a process, the process id those of different ones.
    // Sharing the target's folder keeps the rename within one file system.
    const std::string temporary =
        (target.parent_path() / fmt::format(".{}.{}-{}.tmp", target.filename().string(), ::getpid(), serial.fetch_add(1)))
            .string();
    co_await engine::SwitchToThreadPool();
    // The exception is stored because co_await is not allowed inside a catch handler, and the
    // switch to the main thread must happen in either case.
    std::exception_ptr failure;
    try {
        std::vector<uint8_t> bytes = engine::ImageCodec::EncodeJpeg(image, kJpegQuality);
        // The session folders are made by the file store's first use, which may come later.
        if (const std::filesystem::path folder = std::filesystem::path(filePath).parent_path(); !folder.empty()) {
            std::filesystem::create_directories(folder);
        }
        WriteAll(temporary, bytes);
        // Replaces an existing picture in one step, and only after WriteAll has returned without
        // an error.
        std::filesystem::rename(temporary, filePath);
    } catch (...) {
        failure = std::current_exception();
        std::error_code ignored;
        // The error_code overload does not throw, so a failed clean-up cannot hide the original
        // failure.
        std::filesystem::remove(temporary, ignored);
    }
    co_await engine::SwitchToMainThread();
    if (failure) std::rethrow_exception(failure);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopwatch).count();
    engine::LogInfo(fmt::format("ImageUtils: Saved texture to {} in {}ms", filePath, ms));
}

}  // namespace Fizzmoor::Common
