#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LineBreak.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Utf8.h"

#include <algorithm>

namespace engine::ui {

namespace {
constexpr std::string_view kLinkOpen = "<link=";
constexpr std::string_view kLinkClose = "</link>";

int CodePointIndex(std::string_view text, size_t byteOffset) {
    return static_cast<int>(CountCodePoints(text.substr(0, byteOffset)));
}

// Offsets of a box within the rectangle for the alignment: x per line width, y for the block.
glm::vec2 AlignOffset(UiTextAlignment alignment, glm::vec2 area, float lineWidth, float blockHeight) {
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    return {(area.x - lineWidth) * 0.5f * static_cast<float>(column),
            (area.y - blockHeight) * 0.5f * static_cast<float>(row)};
}
}  // namespace

void Text::SetText(std::string value) {
    text_ = std::move(value);
}

TextStyle Text::style() const {
    TextStyle s;
    s.fontName = font_;
    s.fontSize = fontSize_;
    s.characterSpacing = characterSpacing_;
    s.wordSpacing = wordSpacing_;
    s.lineSpacing = lineSpacing_;
    s.paragraphSpacing = paragraphSpacing_;
    return s;
}

Text::Parsed Text::Parse() const {
    Parsed parsed;
    if (!richText_) {
        parsed.shown = text_;
        return parsed;
    }
    std::string_view rest = text_;
    std::optional<Parsed::Span> open;
    while (!rest.empty()) {
        if (rest.starts_with(kLinkOpen)) {
            const size_t close = rest.find('>');
            if (close != std::string_view::npos) {
                std::string_view id = rest.substr(kLinkOpen.size(), close - kLinkOpen.size());
                if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') && id.back() == id.front()) {
                    id = id.substr(1, id.size() - 2);
                }
                if (open) {
                    open->end = parsed.shown.size();
                    parsed.links.push_back(*open);
                }
                open = Parsed::Span{};
                open->info.linkId = std::string(id);
                open->begin = parsed.shown.size();
                rest.remove_prefix(close + 1);
                continue;
            }
        }
        if (open && rest.starts_with(kLinkClose)) {
            open->end = parsed.shown.size();
            parsed.links.push_back(*open);
            open.reset();
            rest.remove_prefix(kLinkClose.size());
            continue;
        }
        parsed.shown += rest.front();
        rest.remove_prefix(1);
    }
    if (open) {  // an unclosed link runs to the end
        open->end = parsed.shown.size();
        parsed.links.push_back(*open);
    }
    for (auto& span : parsed.links) {
        span.info.linkText = parsed.shown.substr(span.begin, span.end - span.begin);
        span.info.firstCharacterIndex = CodePointIndex(parsed.shown, span.begin);
        span.info.characterCount = static_cast<int>(CountCodePoints(span.info.linkText));
    }
    return parsed;
}

Text::Wrapped Text::Wrap(const std::string& shown) const {
    Wrapped wrapped{shown, {}};
    if (!enableWordWrapping_ || !gameObject().GetComponent<RectTransform>()) return wrapped;
    const float width = rectTransform().rect().width;
    if (width <= 0.0f) return wrapped;
    ITextMeasurer& measurer = UiSystem::textMeasurer();
    const TextStyle s = style();
    // A break at a space turns the space into '\n'; a break between characters (Chinese, Japanese,
    // Korean) inserts one, and `inserted` keeps where, so byte offsets (of links) can be mapped back.
    std::string& out = wrapped.text;
    std::vector<size_t> breaks;  // byte offsets in `shown` of inserted breaks
    size_t lineStart = 0;
    size_t lastBreak = std::string::npos;
    bool lastIsSpace = false;
    char32_t previous = 0;
    for (size_t i = 0, length = 0; i <= shown.size(); i += length) {
        const char32_t c = i < shown.size() ? DecodeUtf8(shown, i, length) : U'\n';
        if (i == shown.size()) length = 1;
        const bool lineEnd = c == U'\n';
        const bool space = c == U' ';
        const bool between = !lineEnd && !space && previous != 0 && previous != U' ' && LineBreak::Between(previous, c);
        previous = lineEnd ? 0 : c;
        if (!lineEnd && !space && !between) continue;
        // A piece ends at i; break before it when the line would overflow.
        if (lastBreak != std::string::npos &&
            measurer.Measure(std::string_view(shown).substr(lineStart, i - lineStart), s).x > width) {
            if (lastIsSpace) {
                out[lastBreak] = '\n';
                lineStart = lastBreak + 1;
            } else {
                breaks.push_back(lastBreak);
                lineStart = lastBreak;
            }
        }
        if (lineEnd) {
            lineStart = i + 1;
            lastBreak = std::string::npos;
        } else {
            lastBreak = i;
            lastIsSpace = space;
        }
    }
    for (size_t k = breaks.size(); k-- > 0;) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(breaks[k]), '\n');
        wrapped.inserted.push_back(breaks[k] + k);
    }
    std::reverse(wrapped.inserted.begin(), wrapped.inserted.end());
    return wrapped;
}

size_t Text::Wrapped::SourceOffset(size_t offset) const {
    const auto before = std::lower_bound(inserted.begin(), inserted.end(), offset);
    return offset - static_cast<size_t>(before - inserted.begin());
}

std::string Text::displayedText() const {
    return Wrap(Parse().shown).text;
}

std::vector<TextLinkInfo> Text::links() const {
    std::vector<TextLinkInfo> out;
    for (auto& span : Parse().links) out.push_back(span.info);
    return out;
}

glm::vec2 Text::preferredSize() const {
    return UiSystem::textMeasurer().Measure(Parse().shown, style());
}

void Text::Populate(GraphicDrawContext& context) {
    UiDrawQuad quad = MakeQuad(context, rectTransform().rect());
    UiDrawCommand command;
    command.kind = UiDrawCommand::Kind::Text;
    UiDrawText& run = command.text;
    run.text = displayedText();
    run.fontName = font_;
    run.fontSize = fontSize_ * transform().lossyScale().y;
    run.color = quad.color;
    run.alignment = alignment_;
    run.rect = quad.bounds;
    run.characterSpacing = characterSpacing_;
    run.wordSpacing = wordSpacing_;
    run.lineSpacing = lineSpacing_;
    run.paragraphSpacing = paragraphSpacing_;
    command.clip = context.clip;
    command.sourceObjectId = gameObject().instanceId();
    if (run.text.empty()) return;
    context.commands->push_back(std::move(command));
}

int Text::FindIntersectingLink(glm::vec2 screenPoint) const {
    const Parsed parsed = Parse();
    if (parsed.links.empty()) return -1;
    UiSystem::UpdateLayout();  // hit-tests may come before this frame's layout
    const Wrapped wrapped = Wrap(parsed.shown);
    const glm::vec3 world{screenPoint.x, screenPoint.y, 0.0f};
    const glm::vec2 local = rectTransform().WorldToLocal(world);
    const Rect r = rectTransform().rect();
    // Into text space: x from the rectangle's left edge, y down from its top edge.
    const glm::vec2 point{local.x - r.x, r.y + r.height - local.y};

    ITextMeasurer& measurer = UiSystem::textMeasurer();
    const TextStyle s = style();
    const auto boxes = measurer.LayoutCharacters(wrapped.text, s);
    std::vector<float> lineWidths;
    float blockHeight = 0.0f;
    for (const auto& box : boxes) {
        if (static_cast<size_t>(box.line) >= lineWidths.size()) lineWidths.resize(box.line + 1, 0.0f);
        lineWidths[box.line] = std::max(lineWidths[box.line], box.max.x);
        blockHeight = std::max(blockHeight, box.max.y);
    }
    for (const auto& box : boxes) {
        const glm::vec2 offset = AlignOffset(alignment_, r.size(), lineWidths[box.line], blockHeight);
        const glm::vec2 low = box.min + offset;
        const glm::vec2 high = box.max + offset;
        if (point.x < low.x || point.x > high.x || point.y < low.y || point.y > high.y) continue;
        const size_t source = wrapped.SourceOffset(box.byteOffset);
        for (size_t i = 0; i < parsed.links.size(); ++i) {
            if (source >= parsed.links[i].begin && source < parsed.links[i].end) return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace engine::ui
