#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"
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

std::string Text::Wrap(const std::string& shown) const {
    if (!enableWordWrapping_ || !gameObject().GetComponent<RectTransform>()) return shown;
    const float width = rectTransform().rect().width;
    if (width <= 0.0f) return shown;
    ITextMeasurer& measurer = UiSystem::textMeasurer();
    const TextStyle s = style();
    // Spaces become line breaks, so byte offsets (of links) stay valid.
    std::string out = shown;
    size_t lineStart = 0;
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i <= out.size(); ++i) {
        const bool lineEnd = i == out.size() || out[i] == '\n';
        if (!lineEnd && out[i] != ' ') continue;
        // A word ends at i; break before it when the line would overflow.
        if (lastSpace != std::string::npos &&
            measurer.Measure(std::string_view(out).substr(lineStart, i - lineStart), s).x > width) {
            out[lastSpace] = '\n';
            lineStart = lastSpace + 1;
        }
        if (lineEnd) {
            lineStart = i + 1;
            lastSpace = std::string::npos;
        } else {
            lastSpace = i;
        }
    }
    return out;
}

std::string Text::displayedText() const {
    return Wrap(Parse().shown);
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
    const std::string shown = Wrap(parsed.shown);
    const glm::vec3 world{screenPoint.x, screenPoint.y, 0.0f};
    const glm::vec2 local = rectTransform().WorldToLocal(world);
    const Rect r = rectTransform().rect();
    // Into text space: x from the rectangle's left edge, y down from its top edge.
    const glm::vec2 point{local.x - r.x, r.y + r.height - local.y};

    ITextMeasurer& measurer = UiSystem::textMeasurer();
    const TextStyle s = style();
    const auto boxes = measurer.LayoutCharacters(shown, s);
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
        for (size_t i = 0; i < parsed.links.size(); ++i) {
            if (box.byteOffset >= parsed.links[i].begin && box.byteOffset < parsed.links[i].end) return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace engine::ui
