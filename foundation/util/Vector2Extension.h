#pragma once

#include "engine/anim/Ease.h"

#include <glm/glm.hpp>

#include <algorithm>

namespace Utils {

// Helpers over a range given as (x = low, y = high).
class Vector2Extension {
public:
    static float Clamp(const glm::vec2& range, float input) { return std::clamp(input, range.x, range.y); }
    // The input mirrored inside the range.
    static float InverseInRange(const glm::vec2& range, float input) { return range.x + range.y - input; }
    // The input mapped from `range` to `otherRange` through the easing `curve`.
    static float Remap(const glm::vec2& range, float input, const glm::vec2& otherRange, engine::Ease curve) {
        float span = range.y - range.x;
        float t = span == 0.0f ? 0.0f : (input - range.x) / span;
        return otherRange.x + (otherRange.y - otherRange.x) * engine::EvaluateEase(curve, t);
    }
};

}  // namespace Utils
