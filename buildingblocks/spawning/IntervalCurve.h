#pragma once

#include <utility>
#include <vector>

namespace Fizzmoor::Common {

// A curve of (time, value) keys, linear between keys and flat beyond the first and last; scene data
// for the game-duration spawn clock (time: fraction of the game, value: seconds).
struct IntervalCurve {
    // In increasing time order.
    std::vector<std::pair<float, float>> keys;

    static IntervalCurve Constant(float value) { return IntervalCurve{{{0.0f, value}}}; }

    // 0 without keys.
    float Evaluate(float time) const;
    // The smallest value of any key; 0 without keys.
    float MinimumValue() const;
};

}  // namespace Fizzmoor::Common
