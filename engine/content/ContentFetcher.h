#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// Fetches one content file to its cache place. Runs on the calling (worker) thread and blocks.
//
// http:// and https:// go through libcurl (redirects only to http(s), HTTP errors are failures);
// file:// URLs and plain paths are copied. The bytes go to a temporary file beside `destination`
// that is flushed and renamed into place only when exactly `expectedSize` bytes arrived, so an
// interrupted or short transfer never leaves a file that looks complete.
class ContentFetcher {
public:
    // Called with the bytes that arrived since the previous call.
    using Progress = std::function<void(int64_t bytes)>;

    // Throws ContentException("cannot fetch '<location>'") nesting the cause. Setting `cancel`
    // aborts the transfer with a cancellation cause.
    static void Fetch(const std::string& location, const std::filesystem::path& destination, int64_t expectedSize,
                      const Progress& progress, const std::atomic<bool>& cancel);

    // libcurl's process-wide set-up; safe to call from any thread, any number of times.
    static void GlobalInit();
};

}  // namespace engine
