#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::graphql {

// A clock time together with its offset from UTC, as GraphQL "DateTime" values carry it.
// Equality and hashing go by the instant: 10:00 at +02:00 equals 08:00 at +00:00.
class DateTimeOffset {
public:
    static constexpr int64_t TicksPerSecond = 10'000'000;  // ticks are 100-nanosecond units
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerDay = 24 * 60 * TicksPerMinute;

    // The earliest representable value: 0001-01-01 00:00:00 at offset zero.
    DateTimeOffset() = default;
    // clockTicks counts 100 ns units of the clock time since 0001-01-01 00:00:00.
    DateTimeOffset(int64_t clockTicks, int offsetMinutes) : clockTicks_(clockTicks), offsetMinutes_(offsetMinutes) {}

    static DateTimeOffset FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                                    int offsetMinutes);
    // Parses "yyyy-MM-ddTHH:mm:ss[.fraction](Z|+hh:mm|-hh:mm)"; FormatException otherwise.
    static DateTimeOffset Parse(std::string_view text);

    int64_t ClockTicks() const { return clockTicks_; }
    int64_t UtcTicks() const { return clockTicks_ - offsetMinutes_ * TicksPerMinute; }
    int OffsetMinutes() const { return offsetMinutes_; }

    // "yyyy-MM-ddTHH:mm:ss.fff" at the value's own offset, then "Z" for offset zero or "+hh:mm"/"-hh:mm";
    // the fraction is truncated to milliseconds. Independent of any locale.
    std::string ToIsoString() const;

    // Low 32 bits XOR high 32 bits of the UTC tick count.
    int32_t GetHashCode() const;

    bool operator==(const DateTimeOffset& other) const { return UtcTicks() == other.UtcTicks(); }

private:
    int64_t clockTicks_ = 0;
    int offsetMinutes_ = 0;
};

}  // namespace platform::graphql
