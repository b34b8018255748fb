/*
 * Reads a piecewise linear curve by finding the first key at or after the given time and blending
 * it with the one before.
 */
#include "buildingblocks/spawning/IntervalCurve.h"

#include <algorithm>

namespace Fizzmoor::Common {

float IntervalCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        if (time > t1) continue;
        const auto& [t0, v0] = keys[i - 1];
        if (t1 <= t0) return v1;
        // With keys (0, 4) and (1, 2), time 0.25 gives 4 + (2 - 4) * 0.25 / 1 = 3.5.
        return v0 + (v1 - v0) * (time - t0) / (t1 - t0);
    }
    return keys.back().second;
}

float IntervalCurve::MinimumValue() const {
    if (keys.empty()) return 0.0f;
    float least = keys.front().second;
    for (const auto& key : keys) least = std::min(least, key.second);
    return least;
}

}  // namespace Fizzmoor::Common
