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

Text::WrapInputs Text::CurrentWrapInputs() const {
    WrapInputs inputs;
    if (enableWordWrapping_ && gameObject().GetComponent<RectTransform>()) {
        inputs.width = std::max(0.0f, rectTransform().rect().width);
    }
    inputs.style = style();
    inputs.measurer = UiSystem::textMeasurerGeneration();
    return inputs;
}

Text::Wrapped Text::Wrap(const std::string& shown) const {
    Wrapped wrapped{shown, {}};
    const float width = CurrentWrapInputs().width;
    if (width <= 0.0f) return wrapped;
    ITextMeasurer& measurer = UiSystem::textMeasurer();
    const TextStyle s = style();
    const std::string_view source(shown);
    const auto wider = [&](size_t begin, size_t end) {
        return measurer.Measure(source.substr(begin, end - begin), s).x > width;
    };
    // Where to split a word [begin, end) wider than the line: after as many characters as fit, at
    // least one; never inside a grapheme or between two malformed bytes. npos when it cannot split.
    const auto splitPoint = [&](size_t begin, size_t end) {
        size_t best = std::string::npos;
        char32_t before = 0;
        bool beforeMalformed = false;
        for (size_t i = begin, length = 0; i < end; i += length) {
            const char32_t c = DecodeUtf8(source, i, length);
            const bool malformed = c == U'\uFFFD' && length == 1;
            if (i > begin && LineBreak::InsideWord(before, c) && !(malformed && beforeMalformed)) {
                if (wider(begin, i)) return best != std::string::npos ? best : i;
                best = i;
            }
            before = c;
            beforeMalformed = malformed;
        }
        return best;
    };
    // Code points of [begin, end) that may start a line, spaces aside: what a reader counts.
    const auto counted = [&](size_t begin, size_t end) {
        int n = 0;
        for (size_t i = begin, length = 0; i < end; i += length) {
            const char32_t c = DecodeUtf8(source, i, length);
            if (c != U' ' && !LineBreak::NoBreakBefore(c)) ++n;
        }
        return n;
    };
    // A break at a space turns the space into '\n'; a break between characters (Chinese, Japanese,
    // Korean, or inside a word too wide for a line) inserts one, and `inserted` keeps where, so byte
    // offsets (of links) can be mapped back. Where a line of Chinese or Japanese overflows, the
    // break goes to the opportunity that weighs the room left on the line against how much a reader
    // minds the break there (LineBreak::BreakCost), so lines end between words where one is near;
    // and the last line of a paragraph is not left with a single character.
    struct Candidate {
        size_t at;
        bool space;
        float cost;
    };
    std::string& out = wrapped.text;
    std::vector<size_t> breaks;  // byte offsets in `shown` of inserted breaks, ascending
    std::vector<Candidate> candidates;  // break opportunities of the current line, in order
    std::vector<Candidate> previousLine;  // those of the line before it, ending at its break
    size_t lineStart = 0;
    size_t previousLineStart = 0;
    char32_t previous = 0;
    for (size_t i = 0, length = 0; i <= shown.size(); i += length) {
        const char32_t c = i < shown.size() ? DecodeUtf8(shown, i, length) : U'\n';
        if (i == shown.size()) length = 1;
        const bool lineEnd = c == U'\n';
        const bool space = c == U' ';
        const bool between = !lineEnd && !space && previous != 0 && previous != U' ' && LineBreak::Between(previous, c);
        const float cost = between ? LineBreak::BreakCost(previous, c) : 0.0f;
        previous = lineEnd ? 0 : c;
        if (!lineEnd && !space && !between) continue;
        // A piece ends at i; break before it when the line would overflow.
        if (wider(lineStart, i)) {
            bool rest = true;  // whether [lineStart, i) is known to be wider than the line
            if (!candidates.empty()) {
                size_t chosen = candidates.size() - 1;
                if (!candidates[chosen].space) {
                    float best = 0.0f;
                    // The cheapest opportunity, the latest one on a tie.
                    bool found = false;
                    for (size_t k = 0; k < candidates.size(); ++k) {
                        const float used = measurer.Measure(source.substr(lineStart, candidates[k].at - lineStart), s).x / width;
                        const float unused = 1.0f - used;
                        if (unused > 0.5f && k + 1 < candidates.size()) continue;
                        const float score = unused * unused + candidates[k].cost;
                        if (!found || score <= best) {
                            best = score;
                            chosen = k;
                            found = true;
                        }
                    }
                }
                const Candidate at = candidates[chosen];
                previousLineStart = lineStart;
                previousLine.assign(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
                candidates.erase(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(chosen) + 1);
                if (at.space) {
                    out[at.at] = '\n';
                    lineStart = at.at + 1;
                } else {
                    breaks.push_back(at.at);
                    lineStart = at.at;
                }
                rest = wider(lineStart, i);
            }
            // The last resort: the piece alone is wider than a line, so split it between characters.
            while (rest) {
                const size_t at = splitPoint(lineStart, i);
                if (at == std::string::npos) break;
                breaks.push_back(at);
                lineStart = at;
                candidates.clear();
                previousLine.clear();
                rest = wider(lineStart, i);
            }
        }
        if (lineEnd) {
            // A single character on the paragraph's last line: the break before it moves back to
            // the latest opportunity of the line above that leaves two, between words if one does.
            if (!breaks.empty() && breaks.back() == lineStart && counted(lineStart, i) <= 1) {
                for (const bool betweenWords : {true, false}) {
                    bool moved = false;
                    for (auto k = previousLine.rbegin(); k != previousLine.rend(); ++k) {
                        if (k->space || k->at <= previousLineStart) continue;
                        if (betweenWords && k->cost >= LineBreak::kInsideWordCost) continue;
                        if (counted(k->at, i) < 2 || wider(k->at, i)) continue;
                        breaks.back() = k->at;
                        moved = true;
                        break;
                    }
                    if (moved) break;
                }
            }
            lineStart = i + 1;
            candidates.clear();
            previousLine.clear();
        } else {
            candidates.push_back({i, space, cost});
        }
    }
    for (size_t k = breaks.size(); k-- > 0;) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(breaks[k]), '\n');
        wrapped.inserted.push_back(breaks[k] + k);
    }
    std::reverse(wrapped.inserted.begin(), wrapped.inserted.end());
    return wrapped;
}

const Text::Parsed& Text::CachedParse() const {
    if (!cache_.parsed || cache_.richText != richText_ || cache_.text != text_) {
        cache_.parse = Parse();
        cache_.text = text_;
        cache_.richText = richText_;
        cache_.parsed = true;
        cache_.wrapped = false;
        cache_.measured = false;
        cache_.boxed = false;
    }
    return cache_.parse;
}

const Text::Wrapped& Text::CachedWrap() const {
    const Parsed& parsed = CachedParse();
    WrapInputs inputs = CurrentWrapInputs();
    if (!cache_.wrapped || !(inputs == cache_.wrapInputs)) {
        cache_.wrap = Wrap(parsed.shown);
        cache_.wrapInputs = std::move(inputs);
        cache_.wrapped = true;
        cache_.boxed = false;
    }
    return cache_.wrap;
}

size_t Text::Wrapped::SourceOffset(size_t offset) const {
    const auto before = std::lower_bound(inserted.begin(), inserted.end(), offset);
    return offset - static_cast<size_t>(before - inserted.begin());
}

std::string Text::displayedText() const {
    return CachedWrap().text;
}

std::vector<TextLinkInfo> Text::links() const {
    std::vector<TextLinkInfo> out;
    for (auto& span : CachedParse().links) out.push_back(span.info);
    return out;
}

glm::vec2 Text::preferredSize() const {
    const Parsed& parsed = CachedParse();
    TextStyle s = style();
    const uint64_t measurer = UiSystem::textMeasurerGeneration();
    if (!cache_.measured || cache_.sizeMeasurer != measurer || !(cache_.sizeStyle == s)) {
        cache_.size = UiSystem::textMeasurer().Measure(parsed.shown, s);
        cache_.sizeStyle = std::move(s);
        cache_.sizeMeasurer = measurer;
        cache_.measured = true;
    }
    return cache_.size;
}

void Text::Populate(GraphicDrawContext& context) {
    UiDrawQuad quad = MakeQuad(context, rectTransform().rect());
    UiDrawCommand command;
    command.kind = UiDrawCommand::Kind::Text;
    UiDrawText& run = command.text;
    run.text = CachedWrap().text;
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
    if (CachedParse().links.empty()) return -1;
    UiSystem::UpdateLayout();  // hit-tests may come before this frame's layout
    const Parsed& parsed = CachedParse();
    const Wrapped& wrapped = CachedWrap();
    const glm::vec3 world{screenPoint.x, screenPoint.y, 0.0f};
    const glm::vec2 local = rectTransform().WorldToLocal(world);
    const Rect r = rectTransform().rect();
    // Into text space: x from the rectangle's left edge, y down from its top edge.
    const glm::vec2 point{local.x - r.x, r.y + r.height - local.y};

    if (!cache_.boxed) {
        cache_.boxes = UiSystem::textMeasurer().LayoutCharacters(wrapped.text, cache_.wrapInputs.style);
        cache_.lineWidths.clear();
        cache_.blockHeight = 0.0f;
        for (const auto& box : cache_.boxes) {
            if (static_cast<size_t>(box.line) >= cache_.lineWidths.size()) cache_.lineWidths.resize(box.line + 1, 0.0f);
            cache_.lineWidths[box.line] = std::max(cache_.lineWidths[box.line], box.max.x);
            cache_.blockHeight = std::max(cache_.blockHeight, box.max.y);
        }
        cache_.boxed = true;
    }
    for (const auto& box : cache_.boxes) {
        const glm::vec2 offset = AlignOffset(alignment_, r.size(), cache_.lineWidths[box.line], cache_.blockHeight);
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
