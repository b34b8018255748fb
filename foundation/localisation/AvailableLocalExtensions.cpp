/*
 * Answers questions about an AvailableLocale from one table, so a new language needs a row here as
 * well as an enum member. Lookups by value share one search, and the public functions differ in
 * what they do when it finds no row.
 */
#include "foundation/localisation/AvailableLocalExtensions.h"

#include <array>

namespace {

struct LocaleRow {
    AvailableLocale value;
    const char* name;
    const char* code;
    bool shownInChinaBuild;
};

// In value order.
constexpr std::array<LocaleRow, 4> kLocales{{
    {AvailableLocale::English, "English", "en", false},
    {AvailableLocale::ChineseSimplified, "ChineseSimplified", "zh-Hans", true},
    {AvailableLocale::ChineseTraditional, "ChineseTraditional", "zh-Hant", true},
    {AvailableLocale::Japanese, "Japanese", "ja", false},
}};

// Null for a number cast to the enum that has no row, so callers must test the result before
// reading it.
const LocaleRow* Find(AvailableLocale value) {
    for (const auto& row : kLocales) {
        if (row.value == value) return &row;
    }
    return nullptr;
}

}  // namespace

std::string AvailableLocalExtensions::ToLocaleCode(AvailableLocale value) {
    const LocaleRow* row = Find(value);
    if (!row) throw LocaleNotSupportedException("The locale " + ToString(value) + " is not supported");
    return row->code;
}

AvailableLocale AvailableLocalExtensions::ToAvailableLocale(const engine::Locale& locale) {
    for (const auto& row : kLocales) {
        // The whole code must match: "ja-JP" equals no row and ends up as English.
        if (locale.Code() == row.code) return row.value;
    }
    return AvailableLocale::English;
}

bool AvailableLocalExtensions::IsShownInChinaBuild(AvailableLocale value) {
    const LocaleRow* row = Find(value);
    if (!row) throw std::logic_error("Unexpected AvailableLocale " + ToString(value));
    return row->shownInChinaBuild;
}

std::string AvailableLocalExtensions::ToString(AvailableLocale value) {
    const LocaleRow* row = Find(value);
    return row ? row->name : std::to_string(static_cast<int>(value));
}
