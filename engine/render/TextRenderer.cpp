/*
 * Draws a string as textured glyph quads on the object's plane. Draw gets the cached layout from
 * layout(), shifts it by the text's own size to honour the alignment, and sends one quad per glyph
 * through the object's world matrix.
 */
#include "engine/render/TextRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawBatch.h"

namespace engine {
namespace {
// Colour is left out on purpose: Draw passes style.color with the quads, so a colour change needs
// no new layout. A new TextStyle field that moves glyphs must be compared here, or layout() keeps
// returning the stale result.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.alignment == b.alignment &&
           a.verticalAlignment == b.verticalAlignment && a.characterSpacing == b.characterSpacing &&
           a.wordSpacing == b.wordSpacing && a.lineSpacing == b.lineSpacing &&
           a.paragraphSpacing == b.paragraphSpacing && a.wrapWidth == b.wrapWidth;
}
}  // namespace

const TextLayoutResult& TextRenderer::layout() {
    if (!laidOut_ || text != laidText_ || !SameStyle(style, laidStyle_)) {
        layout_ = TextLayout::Layout(text, style);
        laidText_ = text;
        laidStyle_ = style;
        laidOut_ = true;
    }
    return layout_;
}

void TextRenderer::Draw(DrawBatch& batch, const Camera&) {
    if (text.empty() || style.color.a <= 0.0f || pixelsPerUnit <= 0.0f) return;
    const TextLayoutResult& set = layout();
    float left = 0.0f, top = 0.0f;
    if (style.alignment == TextAlignment::Center) left = -set.size.x * 0.5f;
    if (style.alignment == TextAlignment::Right) left = -set.size.x;
    // World y points up while layout y points down, so top is the height of the layout's upper
    // edge: text 40 pixels high set to Middle runs from 20 down to -20.
    if (style.verticalAlignment == TextVerticalAlignment::Middle) top = set.size.y * 0.5f;
    if (style.verticalAlignment == TextVerticalAlignment::Bottom) top = set.size.y;
    const glm::mat4& world = transform().localToWorldMatrix();
    const float scale = 1.0f / pixelsPerUnit;
    auto at = [&](float x, float y) {
        return glm::vec3(world * glm::vec4((left + x) * scale, (top - y) * scale, 0.0f, 1.0f));
    };
    for (const TextGlyph& glyph : set.glyphs) {
        const glm::vec4& r = glyph.rect;
        const glm::vec3 corners[4] = {at(r.x, r.y + r.w), at(r.x + r.z, r.y + r.w), at(r.x + r.z, r.y), at(r.x, r.y)};
        batch.AddQuad(corners, glyph.uv, style.color, glyph.texture.get());
    }
}

}  // namespace engine
