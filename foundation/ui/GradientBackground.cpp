/*
 * Builds its small texture on activation and lets bilinear filtering produce the blend between the
 * two pixels.
 */
#include "foundation/ui/GradientBackground.h"

#include "engine/core/GameObject.h"

#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

engine::Color To8Bit(const glm::vec4& c) {
    // Clamped before the cast, as 1.2 would give 306, which does not fit a byte; 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return engine::Color::FromBytes(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace

void GradientBackground::OnActivated() {
    img = GetComponent<engine::ui::RawImage>();
    backgroundTexture = std::make_shared<engine::Texture>(1, 2);
    // With a repeating texture, each edge would blend with the colour of the opposite one.
    backgroundTexture->SetWrapMode(engine::TextureWrapMode::Clamp);
    backgroundTexture->SetFilterMode(engine::FilterMode::Bilinear);
    backgroundTexture->SetName("GradientBackground");
    SetColor(startColor, endColor);
}

void GradientBackground::SetColor(const glm::vec4& color1, const glm::vec4& color2) {
    // Before the first activation there is no texture, and the colours passed in are dropped, not
    // stored.
    if (!backgroundTexture) return;
    // Rows are top-down: row 1 is the bottom pixel.
    backgroundTexture->SetPixel(0, 1, To8Bit(color1));
    backgroundTexture->SetPixel(0, 0, To8Bit(color2));
    if (engine::ui::RawImage* image = img.get()) image->SetTexture(engine::UiRenderer::TextureRefOf(backgroundTexture));
}
