/*
 * Checks the size, alignment, zero fill and separateness of the memory that HugePageArena hands
 * out, for requests on both sides of the point where huge pages begin.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>

#include "platform/nn/HugePageArena.h"

namespace {

using platform::nn::HugePageArena;

TEST(HugePageArenaTest, WholeAlignedZeroedPagesThatDoNotOverlap) {
    constexpr std::size_t kHuge = HugePageArena::kHugePage, kMin = HugePageArena::kMinHugeBytes;
    const auto small = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const struct {
        // A request of 0 still yields one small page. The kMin - 1 row expects kMin bytes, so kMin
        // must be a multiple of the system page size.
        std::size_t bytes, size, alignment;
    } cases[] = {{0, small, small},       {1, small, small},          {kMin - 1, kMin, small},
                 {kMin, kHuge, kHuge},    {kHuge, kHuge, kHuge},      {kHuge + 1, 2 * kHuge, kHuge},
                 {5 * kHuge - 64, 5 * kHuge, kHuge}};
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.bytes) + " bytes";
        HugePageArena arena(c.bytes);
        EXPECT_EQ(arena.Size(), c.size) << label;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(arena.Data()) % c.alignment, 0u) << label;
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < arena.Size(); ++i) nonzero += arena.Data()[i] != 0;
        EXPECT_EQ(nonzero, 0u) << label;
        // Both ends are written before the second arena exists, so the checks below show that
        // creating it neither reuses nor clears this memory.
        arena.Data()[0] = 1;
        arena.Data()[arena.Size() - 1] = 2;
        HugePageArena other(c.bytes);
        const auto a = reinterpret_cast<std::uintptr_t>(arena.Data()), b = reinterpret_cast<std::uintptr_t>(other.Data());
        EXPECT_TRUE(a + arena.Size() <= b || b + other.Size() <= a) << label;
        EXPECT_EQ(other.Data()[0], 0) << label;
        EXPECT_EQ(arena.Data()[arena.Size() - 1], 2) << label;
    }
}

}  // namespace
