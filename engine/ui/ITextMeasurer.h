#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

// How a run of text is set. Spacings are hundredths of an em (of `fontSize`): 10 adds a tenth
// of the font size between characters (character), to each space (word), between lines (line)
// and after each '\n' (paragraph).
struct TextStyle {
    std::string fontName;
    float fontSize = 14.0f;
    float characterSpacing = 0.0f;
    float wordSpacing = 0.0f;
    float lineSpacing = 0.0f;
    float paragraphSpacing = 0.0f;
    bool operator==(const TextStyle&) const = default;
};

// One code point placed by a measurer.
struct TextCharacterBox {
    size_t byteOffset = 0;  // where the code point starts in the measured string
    int line = 0;           // 0-based line (lines end at '\n')
    glm::vec2 min{0.0f};    // box, y down from the top of the first line, x from the line start
    glm::vec2 max{0.0f};
};

// Measures text for layout and hit-testing, in the units of TextStyle::fontSize. Lines break only
// at '\n' here; alignment is applied by the caller from the per-line widths. Invalid UTF-8 bytes
// count as one replacement character each. The same text and style must always measure the same:
// labels keep what they measured until another measurer is installed. Main-thread use;
// implementations need not be thread-safe. The renderer supplies one over its fonts;
// FixedAdvanceTextMeasurer is the fallback.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;

    // Width of the widest line and height of all lines (last line without line spacing).
    virtual glm::vec2 Measure(std::string_view text, const TextStyle& style) = 0;
    // Distance between the tops of two lines with no extra spacing.
    virtual float LineHeight(const TextStyle& style) = 0;
    // A box per code point, '\n' included (as a zero-width box at the line end), in string order.
    virtual std::vector<TextCharacterBox> LayoutCharacters(std::string_view text, const TextStyle& style) = 0;
};

}  // namespace engine::ui
