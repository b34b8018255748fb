#pragma once

namespace engine::ui {

// Where a line may break inside text of mixed scripts. Latin words break only at spaces (spaces
// are not handled here); Chinese, Japanese and Korean characters and full-width forms may break
// before and after each one, except before closing punctuation, small kana, the prolonged sound
// mark and combining marks, and after opening brackets. As the last resort, a word wider than a
// line is split between any two characters that do not form one grapheme (InsideWord).
class LineBreak {
public:
    // Whether a line may break between two adjacent code points, neither of them a space or '\n'.
    static bool Between(char32_t before, char32_t after);
    // Ideographs, kana, Hangul, CJK punctuation and full-width or half-width forms.
    static bool IsCjk(char32_t c);
    // Characters that must not start a line.
    static bool NoBreakBefore(char32_t c);
    // Characters that must not end a line.
    static bool NoBreakAfter(char32_t c);
    // Whether a word too wide for its line may be split between two adjacent code points: anywhere
    // but before a combining mark, variation selector, emoji modifier or tag character, around a
    // zero-width joiner, and between regional indicators (a run of flags stays whole).
    static bool InsideWord(char32_t before, char32_t after);
    // How much a reader minds a break that Between allows, 0 to kInsideWordCost: none between
    // words as Japanese and Chinese readers see them (after punctuation, at a change of script
    // such as kana to an ideograph or to katakana, beside Latin text), a little between two
    // ideographs, most inside a run of kana or between an ideograph and the kana it ends in.
    static float BreakCost(char32_t before, char32_t after);
    static constexpr float kInsideWordCost = 0.25f;
    static constexpr float kIdeographCost = 0.05f;
};

}  // namespace engine::ui
