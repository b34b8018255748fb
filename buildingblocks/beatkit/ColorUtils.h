#pragma once

#include <glm/glm.hpp>

namespace Rhythm {

// Colours as RGBA 0..1.
class ColorUtils {
public:
    // Four whole numbers 0..255, each divided by 255.
    static glm::vec4 Color255(int r, int g, int b, int a) {
        return glm::vec4(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)) /
               255.0f;
    }
    // Per channel, the ratio clamped to 0..1.
    static glm::vec4 InterpolateColor(const glm::vec4& a, const glm::vec4& b, float ratio) {
        return a + (b - a) * glm::clamp(ratio, 0.0f, 1.0f);
    }
};

}  // namespace Rhythm
