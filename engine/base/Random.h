#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's random generator: one per process, seeded from the system at start (or by a test),
// main-thread use. Value() is uniform in [0, 1] with both ends possible.
class Random {
public:
    static float Value();
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max], both ends possible.
    static float Range(float min, float max);
    static void InitState(uint32_t seed);

private:
    static std::mt19937& Generator();
};

}  // namespace engine
