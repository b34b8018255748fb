/*
 * Evaluates a piecewise linear curve: the constructor sorts the keys once by time, and Evaluate
 * relies on that order to find the segment around the requested time.
 */
#include "buildingblocks/costumes/ScalingCurve.h"

#include <algorithm>

namespace Fizzmoor::Common {

ScalingCurve::ScalingCurve(std::vector<glm::vec2> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
}

float ScalingCurve::Evaluate(float time) const {
    if (keys_.empty()) return 1.0f;
    // Written as a negation so that a NaN time also ends here and gives the first value.
    if (!(time > keys_.front().x)) return keys_.front().y;
    if (!(time < keys_.back().x)) return keys_.back().y;
    for (size_t i = 1; i < keys_.size(); ++i) {
        const glm::vec2& a = keys_[i - 1];
        const glm::vec2& b = keys_[i];
        if (time <= b.x) {
            const float span = b.x - a.x;
            return span > 0.0f ? a.y + (b.y - a.y) * (time - a.x) / span : b.y;
        }
    }
    return keys_.back().y;
}

}  // namespace Fizzmoor::Common
