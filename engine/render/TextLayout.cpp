/*
 * Turns UTF-8 text into positioned glyphs and per-character boxes. A first pass walks the code
 * points, keeps a pen position and fills lines, breaking them at newlines and at the wrap width.
 * Line tops and widths then give the text's size, and a last pass adds the alignment offsets and
 * writes the result. Positions within a line stay relative to its start until that last pass, so
 * alignment never affects wrapping. The y axis runs downwards.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/FontCache.h"
#include "engine/render/Utf8.h"
#include "engine/ui/LineBreak.h"

#include <algorithm>

namespace engine {
namespace {

struct Placed {
    char32_t codePoint;
    size_t sourceIndex;
    float x;        // pen position before the glyph, relative to the line start
    float advance;  // pen movement including spacings
};

struct Line {
    std::vector<Placed> items;
    float width = 0.0f;
    bool endsParagraph = false;
    size_t breakIndex = 0;  // byte offset of the '\n' ending it
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Where a word too wide for its line splits when `next` overflows it: before `next`, else at the
// latest point that splits no grapheme; an index into `items`, -1 for none.
int WordSplit(const std::vector<Placed>& items, char32_t next) {
    // Needs a non-empty `items`.
    if (ui::LineBreak::InsideWord(items.back().codePoint, next)) return static_cast<int>(items.size());
    // Stops before 0, so a split leaves at least one character on the line.
    for (size_t k = items.size() - 1; k > 0; --k) {
        if (ui::LineBreak::InsideWord(items[k - 1].codePoint, items[k].codePoint)) return static_cast<int>(k);
    }
    return -1;
}

}  // namespace

TextLayoutResult TextLayout::Layout(std::string_view text, const TextStyle& style, glm::vec2 boxSize) {
    return Layout(FontCache::Shared(), text, style, boxSize);
}

// The size depends on the text and style alone; a box only moves the lines.
glm::vec2 TextLayout::Measure(std::string_view text, const TextStyle& style) { return Layout(text, style).size; }

TextLayoutResult TextLayout::Layout(FontCache& fonts, std::string_view text, const TextStyle& style,
                                    glm::vec2 boxSize) {
    Font& font = fonts.Get(style.font, style.fontSize);
    const std::vector<Utf8CodePoint> codePoints = Utf8::Decode(text);

    // Starts with one line, so empty text still measures one line high.
    std::vector<Line> lines(1);
    char32_t previous = 0;
    // Where the current line may break: the index in its items of the last space (dropped at a
    // break) or of the first character after a break opportunity between characters (kept).
    int lastBreak = -1;
    bool breakDropsSpace = false;
    for (const Utf8CodePoint& cp : codePoints) {
        // Skipped outright, so "\r\n" ends one line and the '\r' gets no character entry.
        if (cp.value == U'\r') continue;
        if (cp.value == U'\n') {
            lines.back().endsParagraph = true;
            lines.back().breakIndex = cp.offset;
            lines.emplace_back();
            // No kerning and no break opportunity carries over a newline.
            previous = 0;
            lastBreak = -1;
            continue;
        }
        const char32_t c = cp.value == U'\t' ? U' ' : cp.value;
        const Glyph& glyph = font.GetGlyph(c);
        Line* line = &lines.back();
        float pen = line->width + static_cast<float>(font.Kerning(previous, c));
        float advance = static_cast<float>(glyph.advance) + style.characterSpacing + (IsSpace(c) ? style.wordSpacing : 0.0f);
        const bool breaksBefore = !IsSpace(c) && !line->items.empty() && !IsSpace(line->items.back().codePoint) &&
                                  ui::LineBreak::Between(line->items.back().codePoint, c);
        int breakAt = -1;  // where in the line's items the next line starts
        bool dropsSpace = false;
        // Spaces never cause a wrap; they may hang past the edge. The first character of a line is
        // placed even if it is wider than the wrap width. The test uses the bare glyph advance,
        // without the spacing that follows it.
        if (style.wrapWidth > 0.0f && !IsSpace(c) && !line->items.empty() && pen + glyph.advance > style.wrapWidth) {
            // The nearest break wins: right before this character, then the last one remembered,
            // then a split inside the word. If WordSplit finds none, the character stays and the
            // line overflows.
            if (breaksBefore) {
                breakAt = static_cast<int>(line->items.size());
            } else if (lastBreak >= 0) {
                breakAt = lastBreak;
                dropsSpace = breakDropsSpace;
            } else {
                breakAt = WordSplit(line->items, c);
            }
        }
        if (breakAt >= 0) {
            Line next;
            // Move what follows the break down; a space there is dropped.
            auto first = line->items.begin() + breakAt + (dropsSpace ? 1 : 0);
            // With advances of 10, no kerning or spacing and a wrap width of 50, "aaa bbb"
            // overflows at the second b (50 + 10). The break is the space at index 3, the first b
            // moves from x 40 to 0, and the pen goes on at 10.
            const float shift = first != line->items.end() ? first->x : line->width;
            for (auto it = first; it != line->items.end(); ++it) {
                next.items.push_back({it->codePoint, it->sourceIndex, it->x - shift, it->advance});
            }
            // Erases the dropped space too, so it has no entry in the result's characters.
            line->items.erase(line->items.begin() + breakAt, line->items.end());
            next.width = next.items.empty() ? 0.0f : next.items.back().x + next.items.back().advance;
            line->width = line->items.empty() ? 0.0f : line->items.back().x + line->items.back().advance;
            lines.push_back(std::move(next));
            line = &lines.back();
            pen = line->width;
            // The remembered index belonged to the line just cut and would point at the wrong item
            // in the new one.
            lastBreak = -1;
        } else if (breaksBefore) {
            lastBreak = static_cast<int>(line->items.size());
            breakDropsSpace = false;
        }
        if (IsSpace(c)) {
            lastBreak = static_cast<int>(line->items.size());
            breakDropsSpace = true;
        }
        line->items.push_back({c, cp.offset, pen, advance});
        line->width = pen + advance;
        previous = c;
    }

    TextLayoutResult result;
    result.lineCount = static_cast<int>(lines.size());
    float height = 0.0f;
    std::vector<float> tops;
    for (size_t i = 0; i < lines.size(); ++i) {
        tops.push_back(height);
        height += static_cast<float>(font.lineHeight());
        // Spacing goes between lines, not after the last. With line height 20, line spacing 2 and
        // paragraph spacing 5, "a\nb" has tops 0 and 27 and height 47.
        if (i + 1 < lines.size()) height += style.lineSpacing + (lines[i].endsParagraph ? style.paragraphSpacing : 0.0f);
    }
    // Trailing character spacing is not part of a line's extent.
    float widest = 0.0f;
    for (Line& line : lines) {
        if (!line.items.empty()) line.width = std::max(0.0f, line.width - style.characterSpacing);
        widest = std::max(widest, line.width);
    }
    result.size = {widest, height};
    // A box side of zero or less falls back to the text's own extent, so lines then align against
    // the widest one.
    const float boxWidth = boxSize.x > 0.0f ? boxSize.x : widest;
    const float boxHeight = boxSize.y > 0.0f ? boxSize.y : height;
    float offsetY = 0.0f;
    if (style.verticalAlignment == TextVerticalAlignment::Middle) offsetY = (boxHeight - height) * 0.5f;
    if (style.verticalAlignment == TextVerticalAlignment::Bottom) offsetY = boxHeight - height;

    const float pageSize = static_cast<float>(Font::kPageSize);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        float offsetX = 0.0f;
        // In a box 100 wide, a line of 60 starts at 20 centred and at 40 right-aligned. A line
        // wider than the box gets a negative offset and sticks out on the left.
        if (style.alignment == TextAlignment::Center) offsetX = (boxWidth - line.width) * 0.5f;
        if (style.alignment == TextAlignment::Right) offsetX = boxWidth - line.width;
        const float top = tops[i] + offsetY;
        result.lineOrigins.push_back({offsetX, top});
        const float lineHeight = static_cast<float>(font.lineHeight());
        for (const Placed& item : line.items) {
            // Spaces get a box here as well, although they may add no glyph below.
            result.characters.push_back({item.sourceIndex, static_cast<int>(i), {offsetX + item.x, top},
                                         {offsetX + item.x + item.advance, top + lineHeight}});
        }
        if (line.endsParagraph) {
            const glm::vec2 end(offsetX + line.width, top);
            // The newline gets a box of zero width at the line's end, which keeps its byte offset
            // in the result.
            result.characters.push_back({line.breakIndex, static_cast<int>(i), end, end + glm::vec2(0, lineHeight)});
        }
        for (const Placed& item : line.items) {
            const Glyph& glyph = font.GetGlyph(item.codePoint);
            // A negative page means there is no image to draw; the character's advance has already
            // been counted.
            if (glyph.page < 0) continue;
            TextGlyph out;
            // The rectangle is x, y, width and height, while uv holds two opposite corners as
            // fractions of the page.
            out.rect = {offsetX + item.x + glyph.offsetX, top + glyph.offsetY, glyph.rect.z, glyph.rect.w};
            out.uv = {glyph.rect.x / pageSize, glyph.rect.y / pageSize, (glyph.rect.x + glyph.rect.z) / pageSize,
                      (glyph.rect.y + glyph.rect.w) / pageSize};
            out.texture = font.page(glyph.page);
            out.sourceIndex = item.sourceIndex;
            out.line = static_cast<int>(i);
            result.glyphs.push_back(std::move(out));
        }
    }
    return result;
}

}  // namespace engine
