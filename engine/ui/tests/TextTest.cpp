#include "UiFixture.h"

#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/LineBreak.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

#include <functional>
#include <memory>
#include <string_view>

namespace engine::ui {
namespace {

using TextTest = UiFixture;

// Pins the numbers that the label tests build on. At size 20 a line is 24 high, so three lines
// give 72, and the width is that of the longest line, "abcd" at 40. Empty text has no height
// either, rather than the height of one line.
TEST(FixedAdvanceTextMeasurerTest, MeasuresLinesSpacingsAndMalformedBytes) {
    FixedAdvanceTextMeasurer measurer;
    TextStyle style;
    style.fontSize = 20;
    EXPECT_EQ(measurer.Measure("", style), glm::vec2(0, 0));
    EXPECT_EQ(measurer.Measure("abcd", style), glm::vec2(40, 24));
    EXPECT_EQ(measurer.Measure("ab\nabcd\nc", style), glm::vec2(40, 72));
    // \xC3 opens a two-byte sequence, but "(" cannot continue it. So \xC3 counts alone and "(" is
    // still read as itself: a, \xFF, \xC3, ( and b make five characters, 50 wide.
    EXPECT_EQ(measurer.Measure("a\xFF\xC3(b", style), glm::vec2(50, 24)) << "each bad byte counts one character";
    EXPECT_EQ(measurer.Measure("\xC3\xA9t\xC3\xA9", style), glm::vec2(30, 24));

    style.characterSpacing = 10;  // a tenth of an em between characters
    style.wordSpacing = 50;
    // Spacings are hundredths of an em, so at size 20 a character spacing of 10 adds 2 in each of
    // the three gaps between four characters. The word spacing of 50 adds 10 for the one space,
    // giving 40 + 6 + 10 = 56.
    EXPECT_FLOAT_EQ(measurer.Measure("ab c", style).x, 40 + 3 * 2 + 10);
    style.lineSpacing = 50;
    style.paragraphSpacing = 25;
    // A newline gets both the line spacing (50, so 10) and the paragraph spacing (25, so 5). They
    // are added between the two lines of 24 and not after the last one, which gives 63.
    EXPECT_FLOAT_EQ(measurer.Measure("a\nb", style).y, 24 + 10 + 5 + 24);
}

// DecodeUtf8 reports the bytes it used through its last argument. A malformed sequence gives
// U+FFFD and, as the truncated case shows, uses only one byte, so a loop that steps by that length
// moves on and looks at the next byte afresh.
TEST(Utf8Test, DecodesAndReplacesMalformedSequences) {
    size_t length = 0;
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC", 0, length), U'\u20AC');
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(DecodeUtf8("\xE2\x82", 0, length), U'\uFFFD') << "truncated";
    EXPECT_EQ(length, 1u);
    // These two have well-formed bit patterns but forbidden values. \xC0\xAF spells "/" in two
    // bytes where one is enough, and \xED\xA0\x80 spells U+D800, half of a UTF-16 pair and not a
    // character.
    EXPECT_EQ(DecodeUtf8("\xC0\xAF", 0, length), U'\uFFFD') << "overlong";
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80", 0, length), U'\uFFFD') << "surrogate";
    std::string out;
    AppendUtf8(out, U'\U0001F600');
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
    // Six bytes count as three: the letter, the four-byte emoji and the stray byte, which counts
    // as one character just as it does when measured.
    EXPECT_EQ(CountCodePoints("a\xF0\x9F\x98\x80\xFF"), 3u);
}

// A link id may be quoted or bare. Character indexes count the displayed text with the tags taken
// out: "Read " is five characters, so the first link starts at 5 and runs for the nine of "the
// terms".
TEST_F(TextTest, LinkTagsAreHiddenAndTheirSpansFoundUnderThePointer) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Content", {400, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // characters 10 wide, lines 24 high
    text.SetText("Read <link=\"https://example.com/terms\">the terms</link> or <link=faq>help</link>");
    EXPECT_EQ(text.displayedText(), "Read the terms or help");
    const auto links = text.links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].linkId, "https://example.com/terms");
    EXPECT_EQ(links[0].linkText, "the terms");
    EXPECT_EQ(links[0].firstCharacterIndex, 5);
    EXPECT_EQ(links[0].characterCount, 9);
    EXPECT_EQ(links[1].linkId, "faq");

    // The rectangle's top-left corner is at (200, 350) in pointer space (y up); top-left alignment.
    struct Probe {
        glm::vec2 point;
        int expected;
    };
    // Character i covers x from 10i to 10i + 10 past the left edge, so the first link (5 to 13)
    // spans 50 to 140 and the second (18 to 21) spans 180 to 220. A y of 338 is the middle of the
    // first line, 12 below the top at 350, while 310 is 40 below it and past the line's 24.
    const Probe probes[] = {
        {{200 + 15, 338}, -1},  // "e" of "Read"
        {{200 + 55, 338}, 0},   // "t" of "the"
        {{200 + 135, 338}, 0},  // "s" of "terms"
        {{200 + 205, 338}, 1},  // "e" of "help"
        {{200 + 55, 310}, -1},  // below the line
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(text.FindIntersectingLink(probe.point), probe.expected) << probe.point.x << "," << probe.point.y;
    }

    text.SetAlignment(UiTextAlignment::Center);  // 220 wide: starts 90 in, 38 down
    EXPECT_EQ(text.FindIntersectingLink({200 + 90 + 55, 350 - 38 - 12}), 0);
    // The point that hit the first link under top-left alignment now lies above the centred line,
    // so hit-testing has to follow the alignment and not only the rectangle.
    EXPECT_EQ(text.FindIntersectingLink({200 + 55, 338}), -1);
}

// A space at a break gives way to the newline, and a newline in the source text stays.
// "unbreakablewordhere" has 19 characters, so it is cut after ten. The nine left over plus " ok"
// would make twelve, so "ok" gets its own line. The draw command already holds these newlines and
// must match displayedText() exactly.
TEST_F(TextTest, WordWrappingBreaksAtSpacesAndTheDrawnRunCarriesTheBreaks) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Label", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // ten characters per line
    text.SetText("hello world again\nunbreakablewordhere ok");
    EXPECT_EQ(text.displayedText(), "hello\nworld\nagain\nunbreakabl\newordhere\nok");
    const auto commands = CommandsOf(UiSystem::BuildDrawList(), object);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].text.text, text.displayedText());

    text.SetEnableWordWrapping(false);
    EXPECT_EQ(text.displayedText(), "hello world again\nunbreakablewordhere ok");
}

// Lines of a wrapped text, split at '\n'.
std::vector<std::string> SplitLines(const std::string& text) {
    // Starting with one empty line means that empty text gives one line and "a\n" gives two. Going
    // byte by byte cannot cut a character, because no byte of a multi-byte UTF-8 sequence equals
    // '\n'.
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

TEST_F(TextTest, WordWrappingBreaksChineseAndJapaneseBetweenCharactersAsReadersExpect) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Rules", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // ten characters per line, whatever the script
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // When the character after a full line may not start a line, the one before it moves down too.
    // In the full stop case ten kana fit, but "。" would come next, so the line ends after nine and
    // "こ。さ" follows. An opening bracket in tenth place moves down in the same way, since it may
    // not end a line. The 14 invalid bytes measure 140 in a label of 100 and still stay on one
    // line.
    const std::vector<Case> cases = {
        {"English at spaces", "hop on one foot and wave", "hop on one\nfoot and\nwave"},
        {"Japanese between characters", "あいうえおかきくけこさしすせそ", "あいうえおかきくけこ\nさしすせそ"},
        {"a full stop never starts a line", "あいうえおかきくけこ。さ", "あいうえおかきくけ\nこ。さ"},
        {"a Chinese comma never starts a line", "一二三四五六七八九十，好", "一二三四五六七八九\n十，好"},
        {"a closing bracket never starts a line: the quote moves down whole", "一二三四五六七八「九十」", "一二三四五六七八\n「九十」"},
        {"a closing bracket never starts a line, nor ends one alone with a character", "一二三四五六七「八九十」", "一二三四五六七「八\n九十」"},
        {"an opening bracket stays with what follows", "あいうえおかきくけ「こさ」", "あいうえおかきくけ\n「こさ」"},
        {"small kana never start a line", "あいうえおかきくけきょう", "あいうえおかきくけ\nきょう"},
        {"the prolonged sound mark never starts a line", "あいうえおかきくけスープ", "あいうえおかきくけ\nスープ"},
        {"Latin words stay whole beside Japanese", "あいうえおかきくけOKです", "あいうえおかきくけ\nOKです"},
        {"Latin then Japanese without a space", "Wiiリモコンをふってね", "Wiiリモコンをふっ\nてね"},
        {"spaces in Japanese text", "Tap スタート to play", "Tap スタート\nto play"},
        {"a long URL-like word is split by characters", "see https://example.com/rules ok", "see\nhttps://ex\nample.com/\nrules ok"},
        {"invalid bytes are never split", "あいうえおかきくけ\xE3\x81" "こ", "あいうえおかきくけ\n\xE3\x81" "こ"},
        {"only invalid bytes", "\xFF\xFE\xC0\xAF\xED\xA0\x80\x80\xE4\xBD\xFF\xFE\xC0\xAF", "\xFF\xFE\xC0\xAF\xED\xA0\x80\x80\xE4\xBD\xFF\xFE\xC0\xAF"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // The same label takes the cases in turn, so each text must also replace the lines wrapped
        // for the one before it.
        text.SetText(c.text);
        EXPECT_EQ(text.displayedText(), c.expected) << c.name;
    }
}

// A word that does not fit behind others first moves to a line of its own, and is cut only if it
// is too wide for that as well. That is why "see" stands alone instead of being followed by the
// start of the long word.
TEST_F(TextTest, WordWrappingSplitsAWordWiderThanTheLabelBetweenCharacters) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Name", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // ten characters per line
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
        // Only the case narrower than a character sets its own width. The others leave it out and
        // get 100.
        float width = 100;
    };
    // Width is counted per code point, but cuts fall between whole characters. Nine "a", an "e"
    // and its combining accent make eleven, so "e" and accent move down together. At width 5
    // nothing fits, yet each line still takes one character, so wrapping comes to an end. The
    // literals are split after some escapes because a hex escape runs on through following hex
    // digits: "\x81bb" would be read as a single escape.
    const std::vector<Case> cases = {
        {"a URL-like word", "see https://example.com/rules ok", "see\nhttps://ex\nample.com/\nrules ok"},
        {"a player name", "hi Bartholomew-Fitzgerald", "hi\nBartholome\nw-Fitzgera\nld"},
        {"a word exactly the width", "abcdefghij klm", "abcdefghij\nklm"},
        {"a word one character too wide", "abcdefghijk", "abcdefghij\nk"},
        {"narrower than one character", "abc", "a\nb\nc", 5},
        {"Japanese, then a long Latin word", "あいうsupercalifragilistic", "あいう\nsupercalif\nragilistic"},
        {"a long Latin word, then Japanese", "supercalifragilisticあいう", "supercalif\nragilistic\nあいう"},
        {"characters that may not start a line", "ーーーーーーーーーーーー", "ーーーーーーーーーー\nーー"},
        {"a combining accent stays with its letter", "aaaaaaaaae\xCC\x81" "bb", "aaaaaaaaa\ne\xCC\x81" "bb"},
        {"an emoji with a skin tone stays whole", "aaaaaaaaa\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b",
         "aaaaaaaaa\n\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b"},
        {"a truncated sequence stays together", "abcdefghi\xE3\x81" "jk", "abcdefghi\n\xE3\x81" "jk"},
        {"a run of malformed bytes stays whole", std::string(12, '\xFF') + "abc", std::string(12, '\xFF') + "\nabc"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // Set on every pass, or the width of 5 from the narrow case would carry over to the cases
        // after it.
        RectTransform::Of(object).SetSizeDelta({c.width, 100});
        text.SetText(c.text);
        EXPECT_EQ(text.displayedText(), c.expected) << c.name;
    }

    // Links inside a split word are hit where they are drawn. The top-left corner is at (350, 350).
    RectTransform::Of(object).SetSizeDelta({100, 100});
    text.SetText("abcd<link=u>efghijklmn</link>");
    EXPECT_EQ(text.displayedText(), "abcdefghij\nklmn");
    // The second line runs from 24 to 48 below the top, so its middle is 350 - 36 = 314, and 15
    // from the left falls on its second character. The link starts at "e" on the first line and
    // has to be found on both sides of the cut.
    EXPECT_EQ(text.FindIntersectingLink({350 + 15, 314}), 0) << "the l on the second line";
    EXPECT_EQ(text.FindIntersectingLink({350 + 15, 338}), -1) << "the b on the first line";
}

// Counts what labels ask of it; a font named "Wide" sets every character twice as wide.
class CountingTextMeasurer final : public ITextMeasurer {
public:
    // The counter goes up before the call is passed on, so it records what was asked, whatever the
    // text or style. LineHeight is passed on uncounted, so the tests make no demand on how often
    // it is called.
    glm::vec2 Measure(std::string_view text, const TextStyle& style) override {
        ++measures;
        return For(style).Measure(text, style);
    }
    float LineHeight(const TextStyle& style) override { return For(style).LineHeight(style); }
    std::vector<TextCharacterBox> LayoutCharacters(std::string_view text, const TextStyle& style) override {
        ++layouts;
        return For(style).LayoutCharacters(text, style);
    }

    int measures = 0;
    int layouts = 0;

private:
    FixedAdvanceTextMeasurer& For(const TextStyle& style) { return style.fontName == "Wide" ? wide_ : normal_; }
    FixedAdvanceTextMeasurer normal_;
    // An advance of a full em: 20 wide at size 20, against 10 for the normal one, so a label of
    // 100 holds five characters and not ten.
    FixedAdvanceTextMeasurer wide_{1.0f};
};

TEST_F(TextTest, AnUnchangedLabelBreaksAndMeasuresItsTextOnceOverManyFrames) {
    // The test shares ownership with UiSystem so that it can read the counters while labels use
    // the measurer.
    auto measurer = std::make_shared<CountingTextMeasurer>();
    UiSystem::SetTextMeasurer(measurer);
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Rules", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // ten characters per line; the top-left corner is at (350, 350)
    text.SetText("hop on one foot and <link=w>wave</link> あいうえおかきくけこさしす");
    const std::string wrapped = "hop on one\nfoot and\nwave あいうえお\nかきくけこさしす";
    // The third line starts 48 below the top and its middle is 12 further down. "wave" opens that
    // line, so 5 from the left edge is on its "w".
    const glm::vec2 onWave{350 + 5, 350 - 2 * 24 - 12};
    // One frame: the draw list, a hover hit-test and the preferred size a layout asks for.
    const auto frame = [&] {
        const auto commands = CommandsOf(UiSystem::BuildDrawList(), object);
        EXPECT_EQ(commands.size(), 1u);
        // EXPECT_EQ does not stop the function, so the index below needs its own guard against an
        // empty list.
        if (!commands.empty()) {
            EXPECT_EQ(commands[0].text.text, wrapped);
        }
        EXPECT_EQ(text.FindIntersectingLink(onWave), 0);
        // The preferred size is that of the text without wrapping: 25 characters up to and
        // including the space after "wave", plus 13 kana, make 38 on one line, 380 by 24.
        EXPECT_EQ(text.preferredSize(), glm::vec2(380, 24));
    };
    frame();
    // The first frame is allowed to measure as often as it needs, so its total is taken as the
    // baseline. A hundred more frames with nothing changed must add nothing to it, nor to the
    // single character layout.
    const int measures = measurer->measures;
    EXPECT_GT(measures, 0);
    EXPECT_EQ(measurer->layouts, 1);
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(text.displayedText(), wrapped);
    EXPECT_EQ(measurer->measures, measures) << "an unchanged label wrapped or measured again";
    EXPECT_EQ(measurer->layouts, 1);
}

// Guards against reusing an old wrap after something it depends on has changed. A new setting that
// affects line breaks needs a case here, showing that the next draw list has the new lines without
// a frame being run in between.
TEST_F(TextTest, EachChangeOfWhatTheWrapDependsOnShowsInTheSameFrame) {
    GameObject& canvas = MakeCanvas();
    struct Case {
        const char* name;
        std::function<void(Text&)> change;
        std::string expected;
    };
    // Twenty characters fit where ten did when the width doubles, the font halves or the
    // measurer's advance halves. Character spacing of 50 adds 10 per gap at size 20, so five
    // characters take 90 and "on one" would take 110. With rich text off the tags are plain text,
    // and the 18 characters of the link are cut after ten.
    const std::vector<Case> cases = {
        {"text", [](Text& t) { t.SetText("jump and wave high"); }, "jump and\nwave high"},
        {"width", [](Text& t) { RectTransform::Of(t.gameObject()).SetSizeDelta({200, 100}); }, "hop on one foot and\nwave"},
        {"font size", [](Text& t) { t.SetFontSize(10); }, "hop on one foot and\nwave"},
        {"wrapping off", [](Text& t) { t.SetEnableWordWrapping(false); }, "hop on one foot and wave"},
        {"font", [](Text& t) { t.SetFont("Wide"); }, "hop\non\none\nfoot\nand\nwave"},
        {"character spacing", [](Text& t) { t.SetCharacterSpacing(50); }, "hop\non\none\nfoot\nand\nwave"},
        {"measurer", [](Text&) { UiSystem::SetTextMeasurer(std::make_shared<FixedAdvanceTextMeasurer>(0.25f)); },
         "hop on one foot and\nwave"},
        {"rich text off", [](Text& t) { t.SetRichText(false); }, "hop on one\nfoot\n<link=x>an\nd</link>\nwave"},
    };
    for (const Case& c : cases) {
        // Replaced for each case because the "measurer" case leaves its own behind, and because
        // the "font" case needs one that knows "Wide".
        UiSystem::SetTextMeasurer(std::make_shared<CountingTextMeasurer>());
        GameObject& object = MakeElement(canvas, c.name, {100, 100});
        auto& text = object.AddComponent<Text>();
        text.SetFontSize(20);
        text.SetText("hop on one foot <link=x>and</link> wave");
        // Drawing and reading the preferred size before the change makes sure that earlier results
        // exist which could wrongly be kept.
        ASSERT_EQ(CommandsOf(UiSystem::BuildDrawList(), object).at(0).text.text, "hop on one\nfoot and\nwave") << c.name;
        const glm::vec2 size = text.preferredSize();
        c.change(text);
        const auto commands = CommandsOf(UiSystem::BuildDrawList(), object);
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].text.text, c.expected) << c.name;
        EXPECT_EQ(text.displayedText(), c.expected) << c.name;
        // Width and wrapping are left out because the preferred size is that of the unwrapped
        // text, so neither changes it. The string_view compares the characters, where two const
        // char pointers would compare addresses.
        if (std::string_view(c.name) != "width" && std::string_view(c.name) != "wrapping off") {
            EXPECT_NE(text.preferredSize(), size) << c.name << ": the preferred size is measured again";
        }
        object.SetActive(false);
    }

    // The link hit-test follows a new width at once. The rectangles are centred at (400, 300).
    GameObject& object = MakeElement(canvas, "Link", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);
    text.SetText("hop on one foot and <link=w>wave</link>");
    EXPECT_EQ(text.FindIntersectingLink({350 + 5, 350 - 2 * 24 - 12}), 0) << "wave on the third line";
    // The element grows about its centre, so its left edge moves from 350 to 300 while the top
    // stays at 350. Twenty characters now hold "hop on one foot and", which puts "wave" at the
    // start of the second line.
    RectTransform::Of(object).SetSizeDelta({200, 100});
    EXPECT_EQ(text.FindIntersectingLink({300 + 5, 350 - 24 - 12}), 0) << "wave on the second line";
    EXPECT_EQ(text.FindIntersectingLink({350 + 5, 350 - 2 * 24 - 12}), -1) << "no third line";
}

TEST_F(TextTest, RuleTextsInChineseAndJapaneseFillTheirLinesAndKeepEveryCharacter) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Rules", {240, 300});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(40);  // twelve characters per line
    FixedAdvanceTextMeasurer measurer;
    const std::vector<std::string> rules = {
        "ジャンプすると、うさぎがゲレンデをぴょんと登るよ！止まるとすべり落ちちゃうし、上のほうほど速くすべるよ。"
        "どんどんジャンプして、時間切れのときにうさぎが高いところにいるほど高得点！",
        "跳一跳，你的小兔子就会往雪坡上蹦！一停下来它就会滑下去，越靠近坡顶滑得越快。不停地跳吧，时间到的时候小兔子越高，得分就越多！",
        "用手拍飛滴答作響的炸彈！你的氣球在對方那邊，快把炸彈拍過去。轟！炸破你的氣球就得分，一次炸破越多，分數越高！",
    };
    // Strings and not single chars, because each of these marks takes three bytes in UTF-8.
    const std::vector<std::string> neverFirst = {"、", "。", "，", "！", "？", "ー", "っ", "ょ", "ゃ", "）", "」"};
    for (const std::string& rule : rules) {
        text.SetText(rule);
        const std::string shown = text.displayedText();
        const std::vector<std::string> lines = SplitLines(shown);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            joined += line;
            const float width = measurer.Measure(line, text.style()).x;
            EXPECT_LE(width, 240) << line;
            // The last line is exempt, as it holds whatever remains. For the others the limit is
            // 120, or six of the twelve characters.
            if (i + 1 < lines.size()) {
                EXPECT_GE(width, 240 * 0.5f) << "a line ends early, between words, only while it keeps half its width: " << line;
            }
            for (const std::string& mark : neverFirst) EXPECT_FALSE(line.starts_with(mark)) << line;
        }
        // Holds only because these texts have no spaces: a break between characters adds a newline
        // and removes nothing, whereas a break at a space would drop the space.
        EXPECT_EQ(joined, rule);
        EXPECT_GE(lines.size(), 5u) << shown;
    }
}

// Lines of Japanese end between words where one is near (after a particle, before an ideograph
// or katakana word, after punctuation), and a paragraph's last line keeps more than one character.
TEST_F(TextTest, ChineseAndJapaneseLinesEndBetweenWordsAndLeaveNoSingleCharacter) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Tile", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // characters 10 wide
    struct Case {
        const char* name;
        float width;
        std::string text;
        std::string expected;
    };
    // In the first case ten characters would end on "選" and part it from "ん", so the line stops
    // after "を" at nine. In the second, fifteen would end inside "もうすぐ", so it goes back to eight,
    // which is 80 of 150. In the fourth, fourteen would leave "战。" alone, and a character with
    // only punctuation after it counts as single, so "对" moves down too.
    const std::vector<Case> cases = {
        {"after a particle, not inside okurigana", 100, "好きなミニゲームを選んで遊ぼう。", "好きなミニゲームを\n選んで遊ぼう。"},
        {"before a katakana word, not inside a kana word", 150, "もっとたくさんのゲームがもうすぐ登場！",
         "もっとたくさんの\nゲームがもうすぐ登場！"},
        {"after a comma", 100, "一起来玩游戏吧，快来对战", "一起来玩游戏吧，\n快来对战"},
        {"no single character on the last line", 150, "几个小游戏连着玩来一场快速对战。", "几个小游戏连着玩来一场快速\n对战。"},
        {"none left alone after a full stop either", 100, "今日のおすすめで遊ぼう。", "今日のおすすめで\n遊ぼう。"},
        {"a line with nothing better stays full", 100, "あいうえおかきくけこさしすせそ", "あいうえおかきくけこ\nさしすせそ"},
        {"English is not touched", 100, "hop on one foot and wave", "hop on one\nfoot and\nwave"},
    };
    FixedAdvanceTextMeasurer measurer;
    for (const Case& c : cases) {
        RectTransform::Of(object).SetSizeDelta({c.width, 100});
        text.SetText(c.text);
        EXPECT_EQ(text.displayedText(), c.expected) << c.name;
        for (const std::string& line : SplitLines(text.displayedText())) {
            EXPECT_LE(measurer.Measure(line, text.style()).x, c.width) << c.name << ": " << line;
        }
    }
}

// Pins the cost for a pair of neighbouring characters, which depends on their scripts and on their
// order: kana before an ideograph is free, but an ideograph before kana costs as much as a cut
// inside a word, since the kana may be its ending.
TEST(LineBreakTest, TheCostOfABreakFollowsTheWordsReadersSee) {
    struct Case {
        char32_t before;
        char32_t after;
        float cost;
    };
    const Case cases[] = {
        {U'の', U'ゲ', 0.0f},  // kana, then a katakana word
        {U'で', U'遊', 0.0f},  // kana, then an ideograph
        {U'、', U'あ', 0.0f},  // after punctuation
        {U'，', U'来', 0.0f},
        {U'i', U'リ', 0.0f},   // beside Latin
        {U'ム', U'登', 0.0f},  // katakana, then an ideograph
        {U'登', U'ゲ', 0.0f},
        {U'快', U'速', LineBreak::kIdeographCost},
        {U'も', U'う', LineBreak::kInsideWordCost},  // inside hiragana
        {U'ゲ', U'ム', LineBreak::kInsideWordCost},  // inside katakana
        {U'選', U'ん', LineBreak::kInsideWordCost},  // an ideograph and its okurigana
        {U'ム', U'が', LineBreak::kInsideWordCost},  // a word and its particle
    };
    for (const Case& c : cases) {
        // The characters are printed as numbers because a narrow stream has no output operator for
        // char32_t.
        EXPECT_FLOAT_EQ(LineBreak::BreakCost(c.before, c.after), c.cost) << static_cast<uint32_t>(c.before) << " "
                                                                          << static_cast<uint32_t>(c.after);
    }
}

// A break between characters adds a newline where no space was dropped, so what follows shifts by
// one: the "a" is character 10 of the unwrapped text but 11 of the displayed text. The link spans
// must take that shift into account, or the second link would be found one character off.
TEST_F(TextTest, LinksAfterABreakBetweenCharactersAreFoundWhereTheyAreDrawn) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Content", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // characters 10 wide, lines 24 high
    text.SetText("あい<link=a>う</link>えおかきくけこ<link=b>ab</link>cd");
    EXPECT_EQ(text.displayedText(), "あいうえおかきくけこ\nabcd");
    // The rectangle's top-left corner is at (350, 350) in pointer space (y up).
    struct Probe {
        glm::vec2 point;
        int expected;
    };
    const Probe probes[] = {
        {{350 + 25, 338}, 0},   // "う"
        {{350 + 95, 338}, -1},  // "こ"
        {{350 + 5, 314}, 1},    // "a" on the second line
        {{350 + 15, 314}, 1},   // "b"
        {{350 + 25, 314}, -1},  // "c"
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(text.FindIntersectingLink(probe.point), probe.expected) << probe.point.x << "," << probe.point.y;
    }
}

TEST_F(TextTest, RichTextOffShowsTagsAndTheFontScalesWithTheCanvas) {
    GameObject& canvas = MakeCanvas();
    canvas.GetComponent<Canvas>()->SetScaleFactor(2.0f);
    GameObject& object = MakeElement(canvas, "Raw", {400, 50});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(15);
    text.SetRichText(false);
    text.SetText("<link=x>y</link>");
    EXPECT_TRUE(text.links().empty());
    const auto commands = CommandsOf(UiSystem::BuildDrawList(), object);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].text.text, "<link=x>y</link>");
    // The draw command carries the size in screen pixels: 15 times the canvas scale of 2.
    EXPECT_FLOAT_EQ(commands[0].text.fontSize, 30);
}

}  // namespace
}  // namespace engine::ui
