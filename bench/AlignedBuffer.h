#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace bench {

struct FreeDeleter {
    void operator()(float* p) const { std::free(p); }
};

// Floats on a 64-byte boundary, zeroed, as the interpreter places its tensors (so a kernel's
// 64-byte stores of one channel panel fill whole cache lines).
using AlignedBuffer = std::unique_ptr<float[], FreeDeleter>;

inline AlignedBuffer MakeAligned(std::size_t count) {
    const std::size_t bytes = (std::max<std::size_t>(count, 1) * sizeof(float) + 63) / 64 * 64;
    AlignedBuffer buffer(static_cast<float*>(std::aligned_alloc(64, bytes)));
    if (!buffer) throw std::bad_alloc();
    std::fill_n(buffer.get(), bytes / sizeof(float), 0.0f);
    return buffer;
}

}  // namespace bench
