#include "engine/ui/LineBreak.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace engine::ui {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range kCjk[] = {
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x2E80, 0x2FFF},    // CJK and Kangxi radicals, ideographic description
    {0x3000, 0x303F},    // CJK symbols and punctuation
    {0x3040, 0x30FF},    // Hiragana, Katakana
    {0x3100, 0x31FF},    // Bopomofo, Hangul compatibility Jamo, Kanbun, strokes, Katakana extensions
    {0x3200, 0x4DBF},    // enclosed CJK, compatibility, extension A
    {0x4E00, 0x9FFF},    // unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xA960, 0xA97F},    // Hangul Jamo extended A
    {0xAC00, 0xD7FF},    // Hangul syllables, Jamo extended B
    {0xF900, 0xFAFF},    // compatibility ideographs
    {0xFE10, 0xFE1F},    // vertical forms
    {0xFE30, 0xFE6F},    // compatibility and small form variants
    {0xFF01, 0xFFDC},    // full-width and half-width forms
    {0xFFE0, 0xFFE6},    // full-width signs
    {0x1B000, 0x1B16F},  // kana supplement and extended
    {0x20000, 0x3FFFF},  // supplementary ideographic planes
};

// Closing punctuation, small kana, iteration and prolonged sound marks, and the Latin closers
// that stay with the character before them.
constexpr std::u32string_view kNoBreakBefore =
    U"、。，．・：；？！ー‐–〜゠…‥々〻ゝゞヽヾ゛゜"
    U"）」』】〕〉》〗〙〟”’］｝｠"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
    U"｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ"
    U"︐︑︒︓︔︕︖︶︸︺︼︾﹀﹂﹄﹐﹑﹒﹔﹕﹖﹗﹚﹜﹞"
    U")]}!?,.:;%";

constexpr std::u32string_view kNoBreakAfter = U"（「『【〔〈《〖〘〝“‘［｛｟｢︵︷︹︻︽︿﹁﹃﹙﹛﹝([{";

bool InRanges(char32_t c, const Range* begin, const Range* end) {
    const Range* it = std::upper_bound(begin, end, c, [](char32_t value, const Range& r) { return value < r.first; });
    return it != begin && c <= std::prev(it)->last;
}

bool IsCombining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           c == 0x3099 || c == 0x309A || c == 0x200D || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

}  // namespace

bool LineBreak::IsCjk(char32_t c) {
    return c >= 0x1100 && InRanges(c, std::begin(kCjk), std::end(kCjk));
}

bool LineBreak::NoBreakBefore(char32_t c) {
    return kNoBreakBefore.find(c) != std::u32string_view::npos || IsCombining(c);
}

bool LineBreak::NoBreakAfter(char32_t c) { return kNoBreakAfter.find(c) != std::u32string_view::npos; }

bool LineBreak::Between(char32_t before, char32_t after) {
    if (!IsCjk(before) && !IsCjk(after)) return false;
    return !NoBreakBefore(after) && !NoBreakAfter(before);
}

namespace {

enum class Script { Hiragana, Katakana, Ideograph, Punctuation, Other };

Script ScriptOf(char32_t c) {
    if (c == 0x30FC || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F)) {
        return Script::Katakana;
    }
    if (c >= 0x3040 && c <= 0x309F) return Script::Hiragana;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005) {
        return Script::Ideograph;
    }
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
        (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)) {
        return Script::Punctuation;
    }
    return Script::Other;
}

}  // namespace

float LineBreak::BreakCost(char32_t before, char32_t after) {
    const Script a = ScriptOf(before);
    const Script b = ScriptOf(after);
    if (a == Script::Punctuation || b == Script::Punctuation || a == Script::Other || b == Script::Other) return 0.0f;
    if (a == b) return a == Script::Ideograph ? kIdeographCost : kInsideWordCost;
    // An ideograph or katakana word ends in the hiragana after it (okurigana, particles).
    if (b == Script::Hiragana) return kInsideWordCost;
    return 0.0f;
}

bool LineBreak::InsideWord(char32_t before, char32_t after) {
    if (IsCombining(after) || before == 0x200D) return false;
    if (after >= 0x1F3FB && after <= 0x1F3FF) return false;  // skin tone modifiers
    if (after >= 0xE0020 && after <= 0xE007F) return false;  // tag characters (subdivision flags)
    return !(IsRegionalIndicator(before) && IsRegionalIndicator(after));
}

}  // namespace engine::ui
