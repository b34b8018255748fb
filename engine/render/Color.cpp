#include "engine/render/Color.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
uint32_t ToByte(float channel) {
    return static_cast<uint32_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Color Color::FromBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
}

uint32_t Color::ToRgba8() const {
    // Byte order in memory is R, G, B, A on little-endian machines.
    return ToByte(r) | (ToByte(g) << 8) | (ToByte(b) << 16) | (ToByte(a) << 24);
}

Color Lerp(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace engine
