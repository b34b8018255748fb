#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace Rhythm {

// The kit's list helpers (not the shuffling ListExtension of the app).
class ListExtension {
public:
    // A uniformly drawn element, none for an empty list. The generator is seeded with the
    // millisecond tick, so two calls within one millisecond pick the same index.
    template <class T>
    static std::optional<T> RandomlyPickOne(const std::vector<T>& list) {
        return RandomlyPickOne(list, MillisecondTick());
    }
    // The same with the seed given (what the tick would be).
    template <class T>
    static std::optional<T> RandomlyPickOne(const std::vector<T>& list, uint32_t seed) {
        if (list.empty()) return std::nullopt;
        std::mt19937 generator(seed);
        std::uniform_int_distribution<size_t> pick(0, list.size() - 1);
        return list[pick(generator)];
    }

    static uint32_t MillisecondTick() {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
};

}  // namespace Rhythm
