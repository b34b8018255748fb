/*
 * Draws floats, signs and strings from the engine's shared random generator.
 */
#include "foundation/util/RandomUtils.h"

#include "engine/base/Random.h"

#include <cmath>

namespace Utils {

float RandomUtils::UniformMeanDelta(float mean, float delta, bool clipRange) {
    float low = mean - delta;
    if (clipRange && low < 0.0f) low = 0.0f;
    return engine::Random::Range(low, mean + delta);
}

float RandomUtils::UniformMeanFractionalDelta(float mean, float fraction, bool clipRange) {
    // The absolute value keeps the range in order for a negative mean: -10 with fraction 0.2 spans
    // -12 to -8 unclipped.
    return UniformMeanDelta(mean, std::abs(mean) * fraction, clipRange);
}

int RandomUtils::RandomSign() { return engine::Random::Value() < 0.5f ? -1 : 1; }

std::string RandomUtils::RandomAlphanumericString(int size) {
    std::string out;
    // 62 is the length of kAlphabet: 26 + 26 letters and 10 digits.
    for (int i = 0; i < size; ++i) out += kAlphabet[engine::Random::Range(0, 62)];
    return out;
}

}  // namespace Utils
