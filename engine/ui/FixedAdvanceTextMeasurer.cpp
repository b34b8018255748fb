/*
 * Places text by arithmetic alone. LayoutCharacters walks the string once and gives each code
 * point a box, and Measure takes its size from those same boxes, so the two agree. Nothing is kept
 * between calls, so results depend on the arguments and the two em factors set at construction.
 */
#include "engine/ui/FixedAdvanceTextMeasurer.h"

#include "engine/ui/Utf8.h"

#include <algorithm>

namespace engine::ui {

float FixedAdvanceTextMeasurer::LineHeight(const TextStyle& style) {
    return lineHeightEm_ * style.fontSize;
}

std::vector<TextCharacterBox> FixedAdvanceTextMeasurer::LayoutCharacters(std::string_view text, const TextStyle& style) {
    const float em = style.fontSize / 100.0f;
    const float advance = advanceEm_ * style.fontSize;
    const float lineHeight = LineHeight(style);
    std::vector<TextCharacterBox> boxes;
    float x = 0.0f;
    float top = 0.0f;
    int line = 0;
    // DecodeUtf8 reports through `length` how many bytes it consumed, and that moves the loop on.
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        const char32_t c = DecodeUtf8(text, i, length);
        TextCharacterBox box;
        box.byteOffset = i;
        box.line = line;
        box.min = {x, top};
        if (c == U'\n') {
            box.max = {x, top + lineHeight};
            boxes.push_back(box);
            x = 0.0f;
            top += lineHeight + style.lineSpacing * em + style.paragraphSpacing * em;
            ++line;
            continue;
        }
        box.max = {x + advance, top + lineHeight};
        boxes.push_back(box);
        // Spacing moves the pen but not the box, so trailing spacing is not measured: at font size
        // 20, advance 0.5 and character spacing 10, "ab" is 22 wide.
        x += advance + style.characterSpacing * em;
        if (c == U' ') x += style.wordSpacing * em;
    }
    return boxes;
}

glm::vec2 FixedAdvanceTextMeasurer::Measure(std::string_view text, const TextStyle& style) {
    const auto boxes = LayoutCharacters(text, style);
    glm::vec2 size{0.0f, text.empty() ? 0.0f : LineHeight(style)};
    for (const auto& box : boxes) size = glm::max(size, box.max);
    return size;
}

}  // namespace engine::ui
