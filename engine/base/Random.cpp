#include "engine/base/Random.h"

namespace engine {

std::mt19937& Random::Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

float Random::Value() {
    // 2^24 + 1 steps over [0, 1] so that 1 itself can come up, as callers expect.
    std::uniform_int_distribution<uint32_t> steps(0, 1u << 24);
    return static_cast<float>(steps(Generator())) / static_cast<float>(1u << 24);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> pick(minInclusive, maxExclusive - 1);
    return pick(Generator());
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

}  // namespace engine
