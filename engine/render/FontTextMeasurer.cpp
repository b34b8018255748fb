/*
 * Answers the UI's text queries by converting each style with ToTextStyle, then asking TextLayout
 * or the font itself.
 */
#include "engine/render/FontTextMeasurer.h"

#include "engine/render/FontCache.h"

#include <cmath>

namespace engine {

FontTextMeasurer::FontTextMeasurer(FontCache& fonts) : fonts_(fonts) {}
FontTextMeasurer::FontTextMeasurer() : fonts_(FontCache::Shared()) {}

TextStyle FontTextMeasurer::ToTextStyle(const ui::TextStyle& style) {
    TextStyle out;
    out.font = style.fontName.empty() ? FontCache::kLatin : style.fontName;
    out.fontSize = std::max(1, static_cast<int>(std::lround(style.fontSize)));
    // Based on the rounded size: 24.5 becomes 25, so a character spacing of 10 gives 10 * 0.25 =
    // 2.5 pixels.
    const float em = static_cast<float>(out.fontSize) / 100.0f;
    out.characterSpacing = style.characterSpacing * em;
    out.wordSpacing = style.wordSpacing * em;
    out.lineSpacing = style.lineSpacing * em;
    out.paragraphSpacing = style.paragraphSpacing * em;
    return out;
}

glm::vec2 FontTextMeasurer::Measure(std::string_view text, const ui::TextStyle& style) {
    return TextLayout::Layout(fonts_, text, ToTextStyle(style)).size;
}

// The font's own distance between baselines; the style's lineSpacing is not added.
float FontTextMeasurer::LineHeight(const ui::TextStyle& style) {
    const TextStyle set = ToTextStyle(style);
    return static_cast<float>(fonts_.Get(set.font, set.fontSize).lineHeight());
}

// Gives one box per character of the layout, in layout order, with source index, line and corners
// copied unchanged.
std::vector<ui::TextCharacterBox> FontTextMeasurer::LayoutCharacters(std::string_view text, const ui::TextStyle& style) {
    const TextLayoutResult layout = TextLayout::Layout(fonts_, text, ToTextStyle(style));
    std::vector<ui::TextCharacterBox> boxes;
    boxes.reserve(layout.characters.size());
    for (const TextCharacter& c : layout.characters) boxes.push_back({c.sourceIndex, c.line, c.min, c.max});
    return boxes;
}

}  // namespace engine
