#include "UiFixture.h"

#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine::ui {
namespace {

using TextTest = UiFixture;

TEST(FixedAdvanceTextMeasurerTest, MeasuresLinesSpacingsAndMalformedBytes) {
    FixedAdvanceTextMeasurer measurer;
    TextStyle style;
    style.fontSize = 20;
    EXPECT_EQ(measurer.Measure("", style), glm::vec2(0, 0));
    EXPECT_EQ(measurer.Measure("abcd", style), glm::vec2(40, 24));
    EXPECT_EQ(measurer.Measure("ab\nabcd\nc", style), glm::vec2(40, 72));
    EXPECT_EQ(measurer.Measure("a\xFF\xC3(b", style), glm::vec2(50, 24)) << "each bad byte counts one character";
    EXPECT_EQ(measurer.Measure("\xC3\xA9t\xC3\xA9", style), glm::vec2(30, 24));

    style.characterSpacing = 10;  // a tenth of an em between characters
    style.wordSpacing = 50;
    EXPECT_FLOAT_EQ(measurer.Measure("ab c", style).x, 40 + 3 * 2 + 10);
    style.lineSpacing = 50;
    style.paragraphSpacing = 25;
    EXPECT_FLOAT_EQ(measurer.Measure("a\nb", style).y, 24 + 10 + 5 + 24);
}

TEST(Utf8Test, DecodesAndReplacesMalformedSequences) {
    size_t length = 0;
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC", 0, length), U'\u20AC');
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(DecodeUtf8("\xE2\x82", 0, length), U'\uFFFD') << "truncated";
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(DecodeUtf8("\xC0\xAF", 0, length), U'\uFFFD') << "overlong";
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80", 0, length), U'\uFFFD') << "surrogate";
    std::string out;
    AppendUtf8(out, U'\U0001F600');
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
    EXPECT_EQ(CountCodePoints("a\xF0\x9F\x98\x80\xFF"), 3u);
}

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
    EXPECT_EQ(text.FindIntersectingLink({200 + 55, 338}), -1);
}

TEST_F(TextTest, WordWrappingBreaksAtSpacesAndTheDrawnRunCarriesTheBreaks) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = MakeElement(canvas, "Label", {100, 100});
    auto& text = object.AddComponent<Text>();
    text.SetFontSize(20);  // ten characters per line
    text.SetText("hello world again\nunbreakablewordhere ok");
    EXPECT_EQ(text.displayedText(), "hello\nworld\nagain\nunbreakablewordhere\nok");
    const auto commands = CommandsOf(UiSystem::BuildDrawList(), object);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].text.text, text.displayedText());

    text.SetEnableWordWrapping(false);
    EXPECT_EQ(text.displayedText(), "hello world again\nunbreakablewordhere ok");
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
    EXPECT_FLOAT_EQ(commands[0].text.fontSize, 30);
}

}  // namespace
}  // namespace engine::ui
