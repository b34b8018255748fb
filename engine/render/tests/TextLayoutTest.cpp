/*
 * Checks the path from bytes to visible text: UTF-8 decoding, measuring and line breaking, font
 * lookup with its fallbacks, and finally rendered pixels. Expected sizes are derived from other
 * measurements, not fixed numbers, wherever the metrics of the installed font would matter. The
 * wrapping tests map laid-out characters back to source bytes through LaidOutLines, so they can
 * compare lines as strings and notice lost or split characters. Except for the last test, which
 * uses the render fixture, no scene or camera is needed.
 */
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
    // A sequence that is valid so far but cut short gives one replacement for all its bytes, so E4
    // BD at the end gives one. A byte that can neither start nor continue a sequence gives one by
    // itself: A0 may not follow ED, so the surrogate case gives three.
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
    // Offsets count bytes, not characters. The middle character takes two bytes, at 1 and 2, so
    // the last one starts at 3.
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
    // With both extra spacings left at their defaults, a second line adds exactly one more line
    // height.
    EXPECT_NEAR(twoLines.y, one.y * 2, 0.01);

    TextStyle spaced = style;
    spaced.characterSpacing = 3;
    // Spacing goes between characters: four gaps in five letters.
    EXPECT_NEAR(TextLayout::Measure("Hello", spaced).x, one.x + 12, 0.01);
    spaced = style;
    spaced.wordSpacing = 10;
    // The text has one space, so word spacing is added once.
    EXPECT_NEAR(TextLayout::Measure("Hello there", spaced).x, longer.x + 10, 0.01);
    spaced = style;
    spaced.lineSpacing = 5;
    spaced.paragraphSpacing = 7;
    // A newline ends both a line and a paragraph, so the single break adds both values: 5 + 7 =
    // 12.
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
    // The size is taken without a box. The space left over in the box is then what each alignment
    // has to distribute.
    const glm::vec2 size = TextLayout::Measure("Hop", style);
    for (const Case& c : std::vector<Case>{{TextAlignment::Left, TextVerticalAlignment::Top, 0, 0},
                                           {TextAlignment::Center, TextVerticalAlignment::Middle, 0.5f, 0.5f},
                                           {TextAlignment::Right, TextVerticalAlignment::Bottom, 1, 1}}) {
        style.alignment = c.horizontal;
        style.verticalAlignment = c.vertical;
        const TextLayoutResult layout = TextLayout::Layout("Hop", style, box);
        ASSERT_EQ(layout.lineOrigins.size(), 1u);
        // If the text were 40 wide, 260 of the 300 would be free, and the line would start at 0
        // for left, 130 for centre and 260 for right. The vertical check works the same way with
        // the height.
        EXPECT_NEAR(layout.lineOrigins[0].x, (box.x - size.x) * c.expectedX, 0.01);
        EXPECT_NEAR(layout.lineOrigins[0].y, (box.y - size.y) * c.expectedY, 0.01);
    }
}

TEST(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    TextStyle style;
    style.fontSize = 20;
    const float word = TextLayout::Measure("jolly", style).x;
    // One and a half words of width hold one word but never two, so three words need three lines
    // whatever the font's metrics are.
    style.wrapWidth = word * 1.5f;
    const TextLayoutResult layout = TextLayout::Layout("jolly jolly jolly", style);
    EXPECT_EQ(layout.lineCount, 3);
    EXPECT_LE(layout.size.x, style.wrapWidth);
    // Each line starts with a 'j' at byte 0, 6 and 12.
    std::vector<size_t> firstOfLine;
    int line = -1;
    for (const TextGlyph& glyph : layout.glyphs) {
        // Glyphs are expected in line order, so a change of line number marks the first glyph of
        // the next line. Starting from -1 makes the first line count as a change too.
        if (glyph.line != line) {
            line = glyph.line;
            firstOfLine.push_back(glyph.sourceIndex);
        }
    }
    EXPECT_EQ(firstOfLine, (std::vector<size_t>{0, 6, 12}));
}

// The text of each laid-out line (a space dropped at a break is in none).
std::vector<std::string> LaidOutLines(std::string_view text, const TextLayoutResult& layout) {
    // There is one entry for each line even if it holds no characters, so empty text with a line
    // count of 1 gives a single empty string.
    std::vector<std::string> lines(layout.lineCount);
    const std::vector<Utf8CodePoint> decoded = Utf8::Decode(text);
    for (const TextCharacter& character : layout.characters) {
        if (text[character.sourceIndex] == '\n') continue;
        // A character ends where the next decoded one starts, and the last one ends with the text.
        // Taking the end from the decoder copies multi-byte characters and invalid sequences as
        // their original bytes.
        size_t end = text.size();
        // Written as i + 1 < size because size() - 1 would wrap around to a huge number for an
        // empty list.
        for (size_t i = 0; i + 1 < decoded.size(); ++i) {
            if (decoded[i].offset == character.sourceIndex) end = decoded[i + 1].offset;
        }
        lines[character.line] += text.substr(character.sourceIndex, end - character.sourceIndex);
    }
    return lines;
}

TEST(TextLayoutTest, WrapsChineseAndJapaneseBetweenCharactersAndLatinAtSpaces) {
    TextStyle style;
    style.fontSize = 24;
    struct Case {
        const char* name;
        std::string text;
        const char* fitting;  // what one line holds
        std::vector<std::string> expected;
    };
    const char* ten = "一二三四五六七八九十";
    // In the full stop case ten characters fit and the stop would be the eleventh. It may not
    // start a line, so the character before it moves down as well and the first line keeps nine.
    // An empty expected list means that only the general checks in the loop apply.
    const std::vector<Case> cases = {
        {"English at spaces", "jolly hop for all of us", "jolly hop for", {"jolly hop for", "all of us"}},
        {"Japanese between characters", "あいうえおかきくけこさしすせそ", ten, {"あいうえおかきくけこ", "さしすせそ"}},
        {"a full stop never starts a line", "あいうえおかきくけこ。さ", ten, {"あいうえおかきくけ", "こ。さ"}},
        {"a Chinese comma never starts a line", "一二三四五六七八九十，好", ten, {"一二三四五六七八九", "十，好"}},
        {"a closing bracket never starts a line", "一二三四五六七八「九十」", ten, {"一二三四五六七八「九", "十」"}},
        {"an opening bracket stays with what follows", "あいうえおかきくけ「こさ」", ten, {"あいうえおかきくけ", "「こさ」"}},
        {"small kana never start a line", "あいうえおかきくけきょう", ten, {"あいうえおかきくけ", "きょう"}},
        {"Latin words stay whole beside Japanese", "あいうえおかきくけOKです", ten, {"あいうえおかきくけ", "OKです"}},
        {"a break at a space drops it", "あいうえおかきくけ Wii", ten, {"あいうえおかきくけ", "Wii"}},
        {"a space between Japanese words", "あいうえおか きくけこさし", ten, {"あいうえおか きくけ", "こさし"}},
        {"a word longer than a line breaks by characters", "https://example.com/jolly/hop/rules", "https://exa", {}},
        {"invalid bytes", "あいうえおかきくけ\xE3\x81" "こ\xFF\xFE", ten, {}},
        {"empty", "", ten, {""}},
    };
    for (const Case& c : cases) {
        // The style is shared by all cases. Wrapping is switched off first, or the width left by
        // the previous case could break the text that is being measured.
        style.wrapWidth = 0;
        // The extra half unit keeps rounding from pushing out a text that fits exactly.
        style.wrapWidth = TextLayout::Measure(c.fitting, style).x + 0.5f;
        const TextLayoutResult layout = TextLayout::Layout(c.text, style);
        const std::vector<std::string> lines = LaidOutLines(c.text, layout);
        if (!c.expected.empty()) {
            EXPECT_EQ(lines, c.expected) << c.name;
        }
        EXPECT_LE(layout.size.x, style.wrapWidth) << c.name;
        // No character is lost or split, though spaces at breaks are dropped.
        std::string joined;
        for (const std::string& line : lines) joined += line;
        std::string spaceless = c.text;
        // Spaces are removed from both sides, since a break may drop one while a space inside a
        // line stays. What is left must match byte for byte, including the invalid bytes.
        std::erase(joined, ' ');
        std::erase(spaceless, ' ');
        EXPECT_EQ(joined, spaceless) << c.name;
    }
    style.wrapWidth = 0;
    style.wrapWidth = TextLayout::Measure("https://exa", style).x + 0.5f;
    // The break positions depend on the widths of single letters, so only a lower limit is
    // checked: 35 characters cannot fit on two lines about as wide as the first 11.
    EXPECT_GE(TextLayout::Layout("https://example.com/jolly/hop/rules", style).lineCount, 3);
}

TEST(TextLayoutTest, AWordSplitByCharactersKeepsAnEmojiWithItsSkinToneWhole) {
    TextStyle style;
    style.fontSize = 24;
    const std::string thumb = "\xF0\x9F\x91\x8D";
    const std::string tone = "\xF0\x9F\x8F\xBD";
    // The width ends just after the emoji, which tempts a split between it and its tone. The pair
    // has to move down together, so the first line keeps only the three letters.
    style.wrapWidth = TextLayout::Measure("aaa" + thumb, style).x + 0.5f;  // the tone overflows
    const std::string text = "aaa" + thumb + tone + "b";
    const std::vector<std::string> lines = LaidOutLines(text, TextLayout::Layout(text, style));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "aaa");
    // Only the start of the second line is checked, because the last letter may or may not fit
    // beside the emoji, depending on the font.
    EXPECT_TRUE(lines[1].starts_with(thumb + tone)) << lines[1];
}

TEST(TextLayoutTest, RuleTextsInChineseAndJapaneseFillTheirLinesWithinTheWidth) {
    TextStyle style;
    style.fontSize = 24;
    const float em = TextLayout::Measure("一", style).x;
    // Twelve full-width characters fit on a line.
    style.wrapWidth = TextLayout::Measure("一二三四五六七八九十一二", style).x + 0.5f;
    const std::vector<std::string> rules = {
        "手でチクタク爆弾をはじき飛ばそう！きみの風船は相手の側にあるから、そっちへ打ち返そう。"
        "ドカーン！で割れたきみの風船が得点に。いっぺんにたくさん割るほど高得点！",
        "用手拍飞滴答作响的炸弹！你的气球在对方那边，快把炸弹拍过去。轰！炸破你的气球就得分，一次炸破越多，分数越高！",
        "跳一跳，你的小兔子就會往雪坡上蹦！一停下來牠就會滑下去，越靠近坡頂滑得越快。不停地跳吧，時間到的時候小兔子越高，得分就越多！",
    };
    const std::vector<std::string> neverFirst = {"、", "。", "，", "！", "？", "ー", "っ", "ょ", "ゃ", "）", "」"};
    for (const std::string& rule : rules) {
        const TextLayoutResult layout = TextLayout::Layout(rule, style);
        const std::vector<std::string> lines = LaidOutLines(rule, layout);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            const float width = TextLayout::Measure(lines[i], style).x;
            EXPECT_LE(width, style.wrapWidth) << lines[i];
            if (i + 1 < lines.size()) {
                // Keeping a mark off the start of a line may push a character or two down, so
                // lines can be a little short. With room for twelve, ten still pass and nine fail.
                // The last line is exempt because the text simply ends there.
                EXPECT_GE(width, style.wrapWidth - 2.5f * em) << "a line this short need not break: " << lines[i];
            }
            // These marks and small kana must stay with the character before them.
            for (const std::string& mark : neverFirst) EXPECT_FALSE(lines[i].starts_with(mark)) << lines[i];
        }
        // The rule texts contain no spaces, so nothing may be dropped at a break and the lines
        // must join to the exact original.
        EXPECT_EQ(joined, rule);
        EXPECT_GE(layout.lineCount, 5);
    }
}

TEST(TextLayoutTest, InvalidUtf8IsSetWithReplacementGlyphs) {
    TextStyle style;
    style.fontSize = 20;
    // The literal is split before the b because b is a hex digit and would otherwise be read as
    // part of the escape.
    const TextLayoutResult layout = TextLayout::Layout("a\xFF\xFE" "b", style);
    ASSERT_EQ(layout.glyphs.size(), 4u);
    const TextLayoutResult replaced = TextLayout::Layout("a\xEF\xBF\xBD\xEF\xBF\xBD" "b", style);
    ASSERT_EQ(replaced.glyphs.size(), 4u);
    // Equal texture coordinates mean that the invalid byte uses the same stored glyph as a
    // replacement character written out in the text.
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
    // Two characters at font size 24 come to about 48. The margin allows for differences between
    // installed fonts.
    EXPECT_NEAR(layout.size.x, 48, 6);
}

TEST(FontCacheTest, MissingFontLogsOnceAndFallsBackToTheLatinFace) {
    // The capture is created before the cache so that it sees the error from the first lookup.
    LogCapture log;
    FontCache fonts;
    Font& missing = fonts.Get("NoSuchFontAnywhere", 20);
    EXPECT_TRUE(missing.hasFace());
    EXPECT_EQ(log.Count(LogLevel::Error, "font 'NoSuchFontAnywhere' is not installed"), 1);
    // Another size of the same missing font is a new request, but the error is reported once per
    // name and the count stays at 1.
    fonts.Get("NoSuchFontAnywhere", 30);
    EXPECT_EQ(log.Count(LogLevel::Error, "NoSuchFontAnywhere"), 1);
    const glm::vec2 fallback = TextLayout::Layout(fonts, "Hop", TextStyle{"NoSuchFontAnywhere", 20}).size;
    const glm::vec2 latin = TextLayout::Layout(fonts, "Hop", TextStyle{FontCache::kLatin, 20}).size;
    // Equal sizes show that the fallback uses the Latin face's metrics at the requested size, so
    // the text is laid out as if that face had been asked for.
    EXPECT_EQ(fallback, latin);
    EXPECT_FALSE(fonts.FindFontFile(FontCache::kCjk).empty());
    // Comparing addresses shows that a repeated request returns the same cached Font object and
    // not an equal copy.
    EXPECT_EQ(&fonts.Get(FontCache::kLatin, 20), &fonts.Get(FontCache::kLatin, 20));
}

TEST(FontCacheTest, WithNoFaceGlyphsAreVisibleBoxes) {
    Font font("none", 20, nullptr, "");
    const Glyph& glyph = font.GetGlyph(U'A');
    // This has to hold before going on, because the page number is used as an index further down.
    ASSERT_GE(glyph.page, 0);
    EXPECT_GT(glyph.advance, 0);
    // A space has nothing to draw and reports page -1, so callers must check the page before using
    // it.
    EXPECT_EQ(font.GetGlyph(U' ').page, -1);
    // The box's top-left corner is drawn.
    const Texture& page = *font.page(glyph.page);
    // The box is max(2, ascent) rows high and is measured up from the baseline. An ascent of 15
    // gives 15 - 15 = 0, the first row of the glyph's rectangle.
    const int top = font.ascent() - std::max(2, font.ascent());
    EXPECT_GT(page.GetPixel(glyph.rect.x, glyph.rect.y + top).a, 0.9f);
}

using TextRenderTest = RenderFixture;

TEST_F(TextRenderTest, InvalidUtf8TextRendersLikeReplacementCharacters) {
    TextRenderer* text = nullptr;
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene);
        text = &scene.CreateGameObject("label").AddComponent<TextRenderer>();
        // Neither byte can be part of valid UTF-8, so two replacement characters are expected.
        text->text = "\xC0\xFF";
        text->style.fontSize = 40;
        text->pixelsPerUnit = 1;
        text->style.alignment = TextAlignment::Center;
        text->style.verticalAlignment = TextVerticalAlignment::Middle;
    });
    test.RunFrames(1);
    const Image broken = render->ReadScreen();
    // The same component gets the new text, so the second frame also depends on the layout being
    // redone after a change.
    text->text = "\xEF\xBF\xBD\xEF\xBF\xBD";
    test.RunFrames(1);
    const Image replaced = render->ReadScreen();
    EXPECT_EQ(broken.pixels, replaced.pixels);
    int lit = 0;
    // Steps through four-byte pixels and counts those with a bright first channel. Without this
    // count, two blank screens would pass the comparison above.
    for (size_t i = 0; i < broken.pixels.size(); i += 4) lit += broken.pixels[i] > 128;
    EXPECT_GT(lit, 100);
}

}  // namespace
}  // namespace engine::testing
