#pragma once

#include <glm/glm.hpp>

#include <algorithm>

namespace Utils {

// Helpers over a range given as (x = low, y = high).
class Vector2Extension {
public:
    static float Clamp(const glm::vec2& range, float input) { return std::clamp(input, range.x, range.y); }
    // The input mirrored inside the range.
    static float InverseInRange(const glm::vec2& range, float input) { return range.x + range.y - input; }
};

}  // namespace Utils
