#include "engine/render/FontCache.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Utf8.h"
#include "engine/render/tests/RenderFixture.h"
#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

TEST(Utf8Test, InvalidSequencesBecomeOneReplacementEach) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> expected;
    };
    const char32_t R = Utf8::kReplacement;
    const std::vector<Case> cases = {
        {"ascii", "Hi", {U'H', U'i'}},
        {"two, three and four bytes", "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80", {0xE9, 0x4F60, 0x1F600}},
        {"lone continuation", "a\x80z", {U'a', R, U'z'}},
        {"truncated at end", "a\xE4\xBD", {U'a', R}},
        {"truncated before ascii", "\xE4z", {R, U'z'}},
        {"overlong", "\xC0\xAF", {R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead", "\xFF", {R}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> decoded;
        for (const Utf8CodePoint& cp : Utf8::Decode(c.text)) decoded.push_back(cp.value);
        EXPECT_EQ(decoded, c.expected) << c.name;
    }
    const auto offsets = Utf8::Decode("a\xC3\xA9z");
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[2].offset, 3u);
}

TEST(TextLayoutTest, MeasureGrowsWithTextLinesAndSpacings) {
    TextStyle style;
    style.fontSize = 20;
    const glm::vec2 one = TextLayout::Measure("Hello", style);
    const glm::vec2 longer = TextLayout::Measure("Hello there", style);
    EXPECT_GT(one.x, 20);
    EXPECT_GT(longer.x, one.x);
    EXPECT_EQ(longer.y, one.y);
    const glm::vec2 twoLines = TextLayout::Measure("Hello\nthere", style);
    EXPECT_NEAR(twoLines.y, one.y * 2, 0.01);

    TextStyle spaced = style;
    spaced.characterSpacing = 3;
    // Spacing goes between characters: four gaps in five letters.
    EXPECT_NEAR(TextLayout::Measure("Hello", spaced).x, one.x + 12, 0.01);
    spaced = style;
    spaced.wordSpacing = 10;
    EXPECT_NEAR(TextLayout::Measure("Hello there", spaced).x, longer.x + 10, 0.01);
    spaced = style;
    spaced.lineSpacing = 5;
    spaced.paragraphSpacing = 7;
    EXPECT_NEAR(TextLayout::Measure("Hello\nthere", spaced).y, one.y * 2 + 12, 0.01);
    EXPECT_EQ(TextLayout::Measure("", style).x, 0);
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    TextStyle style;
    style.fontSize = 20;
    const glm::vec2 box(300, 100);
    struct Case {
        TextAlignment horizontal;
        TextVerticalAlignment vertical;
        float expectedX;  // of the line's start, as a fraction of the free width
        float expectedY;
    };
    const glm::vec2 size = TextLayout::Measure("Hop", style);
    for (const Case& c : std::vector<Case>{{TextAlignment::Left, TextVerticalAlignment::Top, 0, 0},
                                           {TextAlignment::Center, TextVerticalAlignment::Middle, 0.5f, 0.5f},
                                           {TextAlignment::Right, TextVerticalAlignment::Bottom, 1, 1}}) {
        style.alignment = c.horizontal;
        style.verticalAlignment = c.vertical;
        const TextLayoutResult layout = TextLayout::Layout("Hop", style, box);
        ASSERT_EQ(layout.lineOrigins.size(), 1u);
        EXPECT_NEAR(layout.lineOrigins[0].x, (box.x - size.x) * c.expectedX, 0.01);
        EXPECT_NEAR(layout.lineOrigins[0].y, (box.y - size.y) * c.expectedY, 0.01);
    }
}

TEST(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    TextStyle style;
    style.fontSize = 20;
    const float word = TextLayout::Measure("jolly", style).x;
    style.wrapWidth = word * 1.5f;
    const TextLayoutResult layout = TextLayout::Layout("jolly jolly jolly", style);
    EXPECT_EQ(layout.lineCount, 3);
    EXPECT_LE(layout.size.x, style.wrapWidth);
    // Each line starts with a 'j' at byte 0, 6 and 12.
    std::vector<size_t> firstOfLine;
    int line = -1;
    for (const TextGlyph& glyph : layout.glyphs) {
        if (glyph.line != line) {
            line = glyph.line;
            firstOfLine.push_back(glyph.sourceIndex);
        }
    }
    EXPECT_EQ(firstOfLine, (std::vector<size_t>{0, 6, 12}));
}

TEST(TextLayoutTest, InvalidUtf8IsSetWithReplacementGlyphs) {
    TextStyle style;
    style.fontSize = 20;
    const TextLayoutResult layout = TextLayout::Layout("a\xFF\xFE" "b", style);
    ASSERT_EQ(layout.glyphs.size(), 4u);
    const TextLayoutResult replaced = TextLayout::Layout("a\xEF\xBF\xBD\xEF\xBF\xBD" "b", style);
    ASSERT_EQ(replaced.glyphs.size(), 4u);
    EXPECT_EQ(layout.glyphs[1].uv, replaced.glyphs[1].uv);
    EXPECT_EQ(layout.size, replaced.size);
}

TEST(TextLayoutTest, CjkTextComesFromTheFallbackFace) {
    TextStyle style;
    style.fontSize = 24;
    const TextLayoutResult layout = TextLayout::Layout("\xE4\xBD\xA0\xE5\xA5\xBD", style);  // "你好"
    ASSERT_EQ(layout.glyphs.size(), 2u);
    // Distinct glyphs, about one em wide each, not the missing-glyph box twice.
    EXPECT_NE(layout.glyphs[0].uv, layout.glyphs[1].uv);
    EXPECT_NEAR(layout.size.x, 48, 6);
}

TEST(FontCacheTest, MissingFontLogsOnceAndFallsBackToTheLatinFace) {
    LogCapture log;
    FontCache fonts;
    Font& missing = fonts.Get("NoSuchFontAnywhere", 20);
    EXPECT_TRUE(missing.hasFace());
    EXPECT_EQ(log.Count(LogLevel::Error, "font 'NoSuchFontAnywhere' is not installed"), 1);
    fonts.Get("NoSuchFontAnywhere", 30);
    EXPECT_EQ(log.Count(LogLevel::Error, "NoSuchFontAnywhere"), 1);
    const glm::vec2 fallback = TextLayout::Layout(fonts, "Hop", TextStyle{"NoSuchFontAnywhere", 20}).size;
    const glm::vec2 latin = TextLayout::Layout(fonts, "Hop", TextStyle{FontCache::kLatin, 20}).size;
    EXPECT_EQ(fallback, latin);
    EXPECT_FALSE(fonts.FindFontFile(FontCache::kCjk).empty());
    EXPECT_EQ(&fonts.Get(FontCache::kLatin, 20), &fonts.Get(FontCache::kLatin, 20));
}

TEST(FontCacheTest, WithNoFaceGlyphsAreVisibleBoxes) {
    Font font("none", 20, nullptr, "");
    const Glyph& glyph = font.GetGlyph(U'A');
    ASSERT_GE(glyph.page, 0);
    EXPECT_GT(glyph.advance, 0);
    EXPECT_EQ(font.GetGlyph(U' ').page, -1);
    // The box's top-left corner is drawn.
    const Texture& page = *font.page(glyph.page);
    const int top = font.ascent() - std::max(2, font.ascent());
    EXPECT_GT(page.GetPixel(glyph.rect.x, glyph.rect.y + top).a, 0.9f);
}

using TextRenderTest = RenderFixture;

TEST_F(TextRenderTest, InvalidUtf8TextRendersLikeReplacementCharacters) {
    TextRenderer* text = nullptr;
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene);
        text = &scene.CreateGameObject("label").AddComponent<TextRenderer>();
        text->text = "\xC0\xFF";
        text->style.fontSize = 40;
        text->pixelsPerUnit = 1;
        text->style.alignment = TextAlignment::Center;
        text->style.verticalAlignment = TextVerticalAlignment::Middle;
    });
    test.RunFrames(1);
    const Image broken = render->ReadScreen();
    text->text = "\xEF\xBF\xBD\xEF\xBF\xBD";
    test.RunFrames(1);
    const Image replaced = render->ReadScreen();
    EXPECT_EQ(broken.pixels, replaced.pixels);
    int lit = 0;
    for (size_t i = 0; i < broken.pixels.size(); i += 4) lit += broken.pixels[i] > 128;
    EXPECT_GT(lit, 100);
}

}  // namespace
}  // namespace engine::testing
