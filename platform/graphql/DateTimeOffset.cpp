/*
 * Converts between calendar text and a count of 100 ns ticks since 0001-01-01. Parse reads the
 * text left to right through Digits and Expect, which share one position, checks the ranges and
 * then builds the value with FromParts. ToIsoString goes the other way, splitting ticks into days
 * and a rest. The two day-number functions are inverses and must keep the same epoch constants.
 * Text that does not fit ends in Bad, which throws.
 */
#include "platform/graphql/DateTimeOffset.h"

#include "platform/graphql/Exceptions.h"

#include <fmt/format.h>

#include <cctype>

namespace platform::graphql {
namespace {

// Days from 0001-01-01 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls at the end. January and February
    // therefore belong to the year before.
    y -= m <= 2;
    // A 400-year era has 146097 days. Subtracting 399 makes the division round down for negative
    // years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: 1 March gives 0 and 1 January gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t daysSince1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
    // For 0001-01-01 the year becomes 0 and doe 306, so 306 - 719468 + 719162 = 0.
    return daysSince1970 + 719162;  // 0001-01-01 lies 719162 days before 1970-01-01
}

// Reverses DaysFromCivil. Day 0 gives z 306, yoe 0, doy 306 and mp 10, hence day 1, month 1, and
// the last line raises the year from 0 to 1.
void CivilFromDays(int64_t days, int64_t& y, unsigned& m, unsigned& d) {
    int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

[[noreturn]] void Bad(std::string_view text) {
    throw FormatException("The text '" + std::string(text) + "' is not a date-time with offset.");
}

// Reads exactly count digits and moves pos only when all of them are there, so "7" where two
// digits are due is an error.
int Digits(std::string_view text, size_t& pos, size_t count) {
    if (pos + count > text.size()) Bad(text);
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) Bad(text);
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

void Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) Bad(text);
    ++pos;
}

}  // namespace

DateTimeOffset DateTimeOffset::FromParts(int year, int month, int day, int hour, int minute, int second,
                                         int millisecond, int offsetMinutes) {
    // The parts are not range-checked here; Parse does that before it calls.
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    int64_t ticks = days * TicksPerDay + (hour * 3600LL + minute * 60LL + second) * TicksPerSecond +
                    millisecond * 10'000LL;
    return DateTimeOffset(ticks, offsetMinutes);
}

DateTimeOffset DateTimeOffset::Parse(std::string_view text) {
    size_t pos = 0;
    int year = Digits(text, pos, 4);
    Expect(text, pos, '-');
    int month = Digits(text, pos, 2);
    Expect(text, pos, '-');
    int day = Digits(text, pos, 2);
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't')) Bad(text);
    ++pos;
    int hour = Digits(text, pos, 2);
    Expect(text, pos, ':');
    int minute = Digits(text, pos, 2);
    Expect(text, pos, ':');
    int second = Digits(text, pos, 2);
    int64_t fractionTicks = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        // The first digit is worth 1,000,000 ticks and each next one a tenth of that: ".25" gives
        // 2,000,000 + 500,000. After seven digits the scale is 0, so further digits are read but
        // add nothing.
        int64_t scale = TicksPerSecond / 10;
        size_t start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            fractionTicks += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) Bad(text);
    }
    int offset = 0;
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int oh = Digits(text, pos, 2);
        Expect(text, pos, ':');
        int om = Digits(text, pos, 2);
        if (oh > 14 || om > 59) Bad(text);
        // The sign covers hours and minutes together: "-05:30" becomes -330.
        offset = sign * (oh * 60 + om);
    } else {
        Bad(text);
    }
    if (pos != text.size()) Bad(text);
    // February has 29 here, and the leap test below refuses that day in other years: 2000 is a
    // leap year, 1900 is not.
    int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be checked before it indexes the table.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] ||
        (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59) {
        Bad(text);
    }
    DateTimeOffset value = FromParts(year, month, day, hour, minute, second, 0, offset);
    // FromParts takes only whole milliseconds, so the fraction is added as ticks to keep its full
    // precision.
    return DateTimeOffset(value.clockTicks_ + fractionTicks, offset);
}

std::string DateTimeOffset::ToIsoString() const {
    int64_t days = clockTicks_ / TicksPerDay;
    int64_t rest = clockTicks_ % TicksPerDay;
    // Division rounds toward zero, so a time before the epoch leaves a negative rest. Tick -1
    // becomes day -1 with the last tick of that day.
    if (rest < 0) {
        rest += TicksPerDay;
        --days;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    int64_t seconds = rest / TicksPerSecond;
    int64_t millis = (rest % TicksPerSecond) / 10'000;
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", y, m, d, seconds / 3600,
                                   (seconds / 60) % 60, seconds % 60, millis);
    if (offsetMinutes_ == 0) {
        text += 'Z';
    } else {
        // Splitting the absolute value keeps the sign out of both parts: -330 gives 5 and 30,
        // printed as "-05:30".
        int abs = offsetMinutes_ < 0 ? -offsetMinutes_ : offsetMinutes_;
        text += fmt::format("{}{:02}:{:02}", offsetMinutes_ < 0 ? '-' : '+', abs / 60, abs % 60);
    }
    return text;
}

int32_t DateTimeOffset::GetHashCode() const {
    // Hashing the UTC ticks matches operator==, so equal instants at different offsets get the
    // same hash.
    auto bits = static_cast<uint64_t>(UtcTicks());
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

}  // namespace platform::graphql
