#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/ITextMeasurer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::ui {

// A `<link="id">...</link>` span of a text.
struct TextLinkInfo {
    std::string linkId;
    std::string linkText;
    int firstCharacterIndex = 0;  // code points into the shown text
    int characterCount = 0;       // code points
};

// A text label. With `richText` on, link tags are taken out of what is shown and kept as links
// for hit-testing; other text is shown as written. Lines break at '\n', and with word wrapping
// also where a line would grow wider than the rectangle (measured by UiSystem::textMeasurer()):
// at spaces, and before and after Chinese, Japanese and Korean characters as LineBreak allows; as
// the last resort, a word wider than the rectangle is split between characters (graphemes and runs
// of malformed bytes stay whole). Sizes are in canvas units. The wrapped text and what was measured
// for it are kept until the text, the rectangle's width, the style, the wrapping flag or the
// measurer changes, so an unchanged label neither breaks nor measures again.
class Text : public Graphic {
public:
    using Alignment = UiTextAlignment;

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    const std::string& font() const { return font_; }
    void SetFont(std::string fontName) { font_ = std::move(fontName); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float value) { fontSize_ = value; }
    Alignment alignment() const { return alignment_; }
    void SetAlignment(Alignment value) { alignment_ = value; }
    // Hundredths of an em, as TextStyle.
    float characterSpacing() const { return characterSpacing_; }
    void SetCharacterSpacing(float value) { characterSpacing_ = value; }
    float wordSpacing() const { return wordSpacing_; }
    void SetWordSpacing(float value) { wordSpacing_ = value; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float value) { lineSpacing_ = value; }
    float paragraphSpacing() const { return paragraphSpacing_; }
    void SetParagraphSpacing(float value) { paragraphSpacing_ = value; }
    bool enableWordWrapping() const { return enableWordWrapping_; }
    void SetEnableWordWrapping(bool value) { enableWordWrapping_ = value; }
    bool richText() const { return richText_; }
    void SetRichText(bool value) { richText_ = value; }

    // What is read reflects every change at once; this keeps the call sites that ask for it.
    void ForceMeshUpdate() {}

    // The text as shown (links' tags removed), with the line breaks of word wrapping.
    std::string displayedText() const;
    std::vector<TextLinkInfo> links() const;
    // Index into links() of the link under a screen point (pixels from the bottom-left, y up), or -1.
    int FindIntersectingLink(glm::vec2 screenPoint) const;

    TextStyle style() const;
    void Populate(GraphicDrawContext& context) override;
    glm::vec2 preferredSize() const override;

private:
    struct Parsed {
        std::string shown;
        struct Span {
            TextLinkInfo info;
            size_t begin = 0;  // bytes of `shown`
            size_t end = 0;
        };
        std::vector<Span> links;
    };
    // The shown text with the line breaks of word wrapping.
    struct Wrapped {
        std::string text;
        std::vector<size_t> inserted;  // byte offsets in `text` of the '\n's not in the shown text
        // The byte offset in the shown text of a byte offset in `text`.
        size_t SourceOffset(size_t offset) const;
    };
    // What a wrap depends on besides the shown text.
    struct WrapInputs {
        float width = 0.0f;  // of the rectangle; 0 when the text does not wrap
        TextStyle style;
        uint64_t measurer = 0;  // UiSystem::textMeasurerGeneration()
        bool operator==(const WrapInputs&) const = default;
    };
    // The last results, each with what it was made from.
    struct Cache {
        bool parsed = false;
        std::string text;
        bool richText = true;
        Parsed parse;
        bool wrapped = false;
        WrapInputs wrapInputs;
        Wrapped wrap;
        bool measured = false;
        TextStyle sizeStyle;
        uint64_t sizeMeasurer = 0;
        glm::vec2 size{0.0f};
        bool boxed = false;  // of `wrap`, with its inputs
        std::vector<TextCharacterBox> boxes;
        std::vector<float> lineWidths;
        float blockHeight = 0.0f;
    };
    Parsed Parse() const;
    Wrapped Wrap(const std::string& shown) const;
    WrapInputs CurrentWrapInputs() const;
    const Parsed& CachedParse() const;
    const Wrapped& CachedWrap() const;

    mutable Cache cache_;

    std::string text_;
    std::string font_;
    float fontSize_ = 36.0f;
    Alignment alignment_ = Alignment::TopLeft;
    float characterSpacing_ = 0.0f;
    float wordSpacing_ = 0.0f;
    float lineSpacing_ = 0.0f;
    float paragraphSpacing_ = 0.0f;
    bool enableWordWrapping_ = true;
    bool richText_ = true;
};

}  // namespace engine::ui
