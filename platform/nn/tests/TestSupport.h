#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pthreadpool;

namespace platform::nn::testing {

struct ThreadPoolDeleter {
    void operator()(pthreadpool* pool) const;
};
using ThreadPool = std::unique_ptr<pthreadpool, ThreadPoolDeleter>;
// A pool of `threads` threads, the caller's included (null when it cannot start).
ThreadPool MakeThreadPool(std::size_t threads);

// n deterministic values in [low, high], different for each seed.
std::vector<float> Pattern(size_t n, unsigned seed, float low = -1.0f, float high = 1.0f);

// The bytes of assets/mlModels/<name>.tflite under $JH_SOURCE_DIR (else the working directory),
// or none when absent.
std::optional<std::vector<std::uint8_t>> LoadModelFile(const std::string& name);

}  // namespace platform::nn::testing
