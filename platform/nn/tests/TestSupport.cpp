/*
 * Gives the tests an owned thread pool, repeatable float data and model files read from disk, with
 * a missing file reported as an empty optional.
 */
#include "platform/nn/tests/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pthreadpool.h>

namespace platform::nn::testing {

void ThreadPoolDeleter::operator()(pthreadpool* pool) const { pthreadpool_destroy(pool); }

ThreadPool MakeThreadPool(std::size_t threads) { return ThreadPool(pthreadpool_create(threads)); }

std::vector<float> Pattern(size_t n, unsigned seed, float low, float high) {
    std::vector<float> values(n);
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (auto& v : values) {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. The fraction therefore
        // stays below 1: 2^23 gives one half, or 0 in the default range.
        v = low + (high - low) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    return values;
}

std::optional<std::vector<std::uint8_t>> LoadModelFile(const std::string& name) {
    // Tests run in the source tree, so the working directory serves when the variable is unset.
    const char* root = std::getenv("JH_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/assets/mlModels/" + name + ".tflite", std::ios::binary);
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace platform::nn::testing
