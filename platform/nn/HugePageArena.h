#pragma once

#include <cstddef>

namespace platform::nn {

// Zeroed memory for a network's tensors or packed weights, on transparent huge pages where the
// kernel offers them: an Invoke sweeps megabytes of both, and one 2 MB page takes the address
// translation that 512 small ones did. From kMinHugeBytes on, the size is rounded up to whole
// huge pages; below, where a huge page would stand mostly empty, to small ones. Every page is
// touched here, so no Invoke waits for one. Throws InterpreterError when the memory cannot be
// mapped.
class HugePageArena {
public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kMinHugeBytes = kHugePage / 2;

    explicit HugePageArena(std::size_t bytes);
    ~HugePageArena();
    HugePageArena(const HugePageArena&) = delete;
    HugePageArena& operator=(const HugePageArena&) = delete;

    // Aligned to kHugePage when on huge pages, else to a small page.
    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace platform::nn
