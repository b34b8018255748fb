/*
 * Formats a UTC time as a date and 12-hour time for a locale. The time is shifted by the given
 * offset and split into calendar fields; the culture name then picks the layout and the words,
 * with English for a culture that has no case of its own.
 */
#include "foundation/localisation/DateTimeFormatterUtils.h"

#include "foundation/localisation/LocalizationExtensions.h"

#include <fmt/format.h>

namespace {

struct LocalTime {
    int year;
    unsigned month;  // 1..12
    unsigned day;
    int hour;
    int minute;
};

LocalTime ToLocal(std::chrono::system_clock::time_point utc, std::chrono::minutes offset) {
    // The offset is added before the split, so 23:30 UTC plus 60 minutes becomes 00:30 on the next
    // day. Flooring also keeps times before 1970 on the right day, with a time of day that is not
    // negative.
    auto local = std::chrono::floor<std::chrono::minutes>(utc) + offset;
    auto days = std::chrono::floor<std::chrono::days>(local);
    std::chrono::year_month_day date{days};
    auto time = std::chrono::hh_mm_ss<std::chrono::minutes>(local - days);
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
            static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count())};
}

// Both midnight (0) and noon (12) give 12, and 13 gives 1.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

std::string MonthName(const std::string& culture, unsigned month) {
    static const char* const kEnglish[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (culture == "ja") return fmt::format("{}月", month);
    return kEnglish[month - 1];
}

std::string DayPeriod(const std::string& culture, int hour) {
    bool morning = hour < 12;
    if (culture == "zh-Hans" || culture == "zh-Hant") return morning ? "上午" : "下午";
    if (culture == "ja") return morning ? "午前" : "午後";
    return morning ? "AM" : "PM";
}

}  // namespace

std::string DateTimeFormatterUtils::ToLocaleFormat(std::chrono::system_clock::time_point utc, std::chrono::minutes offset,
                                                   const std::optional<engine::Locale>& locale) {
    std::string culture = (locale ? *locale : LocalizationExtensions::system().SelectedLocale()).CultureName();
    LocalTime t = ToLocal(utc, offset);
    // "yyyy'年'M'月'd'日', tt h'时'm'分'" and its Traditional form with "時".
    if (culture == "zh-Hans" || culture == "zh-Hant") {
        // Minutes are not padded: 14:05 ends in "2时5分".
        return fmt::format("{}年{}月{}日, {} {}{}{}分", t.year, t.month, t.day, DayPeriod(culture, t.hour), Hour12(t.hour),
                           culture == "zh-Hans" ? "时" : "時", t.minute);
    }
    // "MMM dd yyyy, h:mmtt".
    return fmt::format("{} {:02} {}, {}:{:02}{}", MonthName(culture, t.month), t.day, t.year, Hour12(t.hour), t.minute,
                       DayPeriod(culture, t.hour));
}
