/*
 * Turns optional numbers and date-times into the fixed text shown and copied by the admin tables.
 * Dates are computed from tick counts with integer arithmetic, so no locale or time zone setting
 * affects them.
 */
#include "tools/admin/AdminTexts.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace Fizzmoor::Common {

namespace {

struct CivilDate {
    int year, month, day;
};

// Days since 0001-01-01 to a proleptic Gregorian date.
CivilDate FromDays(int64_t days) {
    // Shift to days since 0000-03-01 (the algorithm of H. Hinnant's civil_from_days).
    int64_t z = days + 306;
    // An era is 400 years, or 146097 days. The adjustment for negative values makes the division
    // round down.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so the leap day falls at the year's end. Day 0 gives z = 306, mp =
    // 10, d = 1 and m = 1, and the year moves from 0 to 1: 0001-01-01.
    int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

}  // namespace

std::string AdminTexts::Number(const std::optional<double>& value) {
    if (!value) return {};
    // The finite and size tests keep the cast to int64_t within range.
    if (std::isfinite(*value) && *value == std::trunc(*value) && std::fabs(*value) < 1e15) {
        return fmt::format("{}", static_cast<int64_t>(*value));
    }
    return fmt::format("{}", *value);
}

std::string AdminTexts::Date(const std::optional<platform::graphql::DateTimeOffset>& value) {
    if (!value) return {};
    using platform::graphql::DateTimeOffset;
    const int64_t ticks = value->ClockTicks();
    const CivilDate date = FromDays(ticks / DateTimeOffset::TicksPerDay);
    const int64_t secondsOfDay = (ticks % DateTimeOffset::TicksPerDay) / DateTimeOffset::TicksPerSecond;
    const int offset = value->OffsetMinutes();
    // The sign is printed apart from the digits, so -30 minutes gives "-00:30" and -330 gives
    // "-05:30".
    const int absOffset = offset < 0 ? -offset : offset;
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02} {}{:02}:{:02}", date.month, date.day, date.year,
                       secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60, offset < 0 ? '-' : '+',
                       absOffset / 60, absOffset % 60);
}

AdminTexts::DateSortKey AdminTexts::DateKey(const std::optional<platform::graphql::DateTimeOffset>& value) {
    if (!value) return {std::numeric_limits<int64_t>::min(), std::string()};
    return {value->UtcTicks(), Date(value)};
}

}  // namespace Fizzmoor::Common
