#pragma once

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontCache;

enum class TextAlignment { Left, Center, Right };
enum class TextVerticalAlignment { Top, Middle, Bottom };

// How a text is set. Spacings are extra pixels: after every character, after every space, between
// lines, and after every explicit line break ('\n').
struct TextStyle {
    std::string font = "DejaVuSans";
    int fontSize = 32;  // pixels
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Left;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Top;
    float characterSpacing = 0.0f;
    float wordSpacing = 0.0f;
    float lineSpacing = 0.0f;
    float paragraphSpacing = 0.0f;
    // Wraps when above 0: at spaces, before and after Chinese, Japanese and Korean characters
    // (never before closing punctuation or small kana, nor after opening brackets), and inside a
    // word longer than a line (between characters, as LineBreak::InsideWord allows).
    float wrapWidth = 0.0f;
};

// One glyph quad of a laid-out text.
struct TextGlyph {
    glm::vec4 rect{0.0f};  // x, y, width, height in pixels; y down from the top of the layout box
    glm::vec4 uv{0.0f};    // u0, v0 (top-left), u1, v1 (bottom-right) in the atlas page
    std::shared_ptr<Texture> texture;  // the atlas page
    size_t sourceIndex = 0;            // byte offset of the glyph's code point in the text
    int line = 0;
};

// The box of one code point of the text (spaces and '\n' included; a '\n' is a zero-width box at
// its line's end), pixels, y down from the layout box's top; for carets and hit-testing.
struct TextCharacter {
    size_t sourceIndex = 0;
    int line = 0;
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

struct TextLayoutResult {
    std::vector<TextGlyph> glyphs;
    // Every code point in text order.
    std::vector<TextCharacter> characters;
    // Extent of the set text (widest line, lines' total height), in pixels.
    glm::vec2 size{0.0f};
    int lineCount = 0;
    // Pixel x, y (top-left, y down) of each line's start, for caret and link hit-testing.
    std::vector<glm::vec2> lineOrigins;
};

// Sets text in pixels: decodes UTF-8 (invalid bytes become U+FFFD), applies kerning and spacings,
// wraps, and aligns each line in a box. The box is `boxSize` when a side is above 0, else the
// text's own extent on that side. Main thread (it fills glyph atlases).
class TextLayout {
public:
    static TextLayoutResult Layout(std::string_view text, const TextStyle& style, glm::vec2 boxSize = {0, 0});
    static TextLayoutResult Layout(FontCache& fonts, std::string_view text, const TextStyle& style,
                                   glm::vec2 boxSize = {0, 0});
    // The size the text takes, in pixels (the layout's `size`).
    static glm::vec2 Measure(std::string_view text, const TextStyle& style);
};

}  // namespace engine
