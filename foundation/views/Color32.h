#pragma once

#include <glm/glm.hpp>

#include <cstdint>

// A colour of 8 bits per channel: red, green, blue, alpha.
struct Color32 {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    static constexpr Color32 White() { return {255, 255, 255, 255}; }
    // Channels 0..1, as UI elements take them.
    glm::vec4 ToVec4() const { return glm::vec4(r, g, b, a) / 255.0f; }

    bool operator==(const Color32&) const = default;
};
