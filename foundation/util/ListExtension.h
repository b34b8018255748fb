#pragma once

#include "engine/base/Random.h"

#include <limits>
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
    // Shuffles with a seed drawn from the engine's generator (main thread only), so that a run
    // whose engine generator was seeded repeats the same order.
    template <class T>
    static void ShuffleFromEngineRandom(std::vector<T>& list) {
        Shuffle(list, engine::Random::Range(0, std::numeric_limits<int>::max()));
    }
};

}  // namespace Extensions
