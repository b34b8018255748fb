#include "platform/nn/HugePageArena.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/nn/InterpreterError.h"

namespace platform::nn {

HugePageArena::HugePageArena(std::size_t bytes) {
    const bool huge = bytes >= kMinHugeBytes;
    const std::size_t page = huge ? kHugePage : static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
    // Huge pages: mapped a huge page larger, then trimmed to huge-page boundaries at both ends.
    const std::size_t mapped = size_ + (huge ? kHugePage : 0);
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw InterpreterError(fmt::format("could not map {} bytes of tensor memory: {}", size_, std::strerror(errno)));
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t aligned = huge ? (start + kHugePage - 1) / kHugePage * kHugePage : start;
    if (aligned > start) munmap(base, aligned - start);
    const std::uintptr_t end = start + mapped, alignedEnd = aligned + size_;
    if (end > alignedEnd) munmap(reinterpret_cast<void*>(alignedEnd), end - alignedEnd);
    data_ = reinterpret_cast<char*>(aligned);
    // Only a hint: a kernel without transparent huge pages refuses it and small pages serve.
    if (huge) madvise(data_, size_, MADV_HUGEPAGE);
    std::memset(data_, 0, size_);
}

HugePageArena::~HugePageArena() { munmap(data_, size_); }

}  // namespace platform::nn
