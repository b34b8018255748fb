#pragma once

#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace Extensions {

class ListExtension {
public:
    // In-place shuffle; the same seed gives the same order, no seed an arbitrary one.
    template <class T>
    static void Shuffle(std::vector<T>& list, std::optional<int> seed = std::nullopt) {
        std::mt19937 generator(seed ? static_cast<std::mt19937::result_type>(*seed) : std::random_device{}());
        for (size_t n = list.size(); n >= 2; --n) {
            std::uniform_int_distribution<size_t> pick(0, n - 1);
            std::swap(list[pick(generator)], list[n - 1]);
        }
    }
};

}  // namespace Extensions
