/*
 * Turns a query window and the current UTC second into two midnights, and date-times into Unix
 * seconds. The overloads without a time read the clock and pass the result to the overloads that
 * take one, so the arithmetic exists once. Both bounds start from MidnightTicks and reject an
 * unknown range through Days.
 */
#include "tools/admin/DateRangeMethods.h"

#include "foundation/appstate/AppClock.h"

#include <cmath>
#include <stdexcept>

namespace Fizzmoor::Common {

namespace {

using platform::graphql::DateTimeOffset;

int Days(DateRange range) {
    switch (range) {
        case DateRange::Last7Days: return 7;
        case DateRange::Last14Days: return 14;
        case DateRange::Last30Days: return 30;
    }
    throw std::invalid_argument(DateRangeMethods::kUnsupported);
}

const int64_t kEpochTicks = DateTimeOffset::FromParts(1970, 1, 1, 0, 0, 0, 0, 0).ClockTicks();

// The UTC midnight that begins the day of `utcNowSeconds`, as clock ticks at offset zero.
int64_t MidnightTicks(int64_t utcNowSeconds) {
    int64_t ticks = kEpochTicks + utcNowSeconds * DateTimeOffset::TicksPerSecond;
    // Works because tick zero is itself a midnight: 90000 s after the epoch (01:00 on 2 January)
    // is cut to 86400 s.
    return ticks - ticks % DateTimeOffset::TicksPerDay;
}

int64_t NowSeconds() { return static_cast<int64_t>(std::floor(AppClock::UtcNowSeconds())); }

}  // namespace

std::string DateRangeMethods::StringValue(DateRange range) {
    switch (range) {
        case DateRange::Last7Days: return "Last 7 Days";
        case DateRange::Last14Days: return "Last 14 Days";
        case DateRange::Last30Days: return "Last 30 Days";
    }
    return {};
}

// Reads the clock anew; bounds that must agree on the day need one shared utcNowSeconds.
DateTimeOffset DateRangeMethods::GetStartTime(DateRange range) { return GetStartTime(range, NowSeconds()); }

DateTimeOffset DateRangeMethods::GetEndTime(DateRange range) { return GetEndTime(range, NowSeconds()); }

DateTimeOffset DateRangeMethods::GetStartTime(DateRange range, int64_t utcNowSeconds) {
    // At 10:00 on 15 March, Last7Days starts on 8 March at 00:00 and ends on 16 March at 00:00.
    return DateTimeOffset(MidnightTicks(utcNowSeconds) - Days(range) * DateTimeOffset::TicksPerDay, 0);
}

DateTimeOffset DateRangeMethods::GetEndTime(DateRange range, int64_t utcNowSeconds) {
    // Called only for its exception; the end does not depend on the range.
    Days(range);
    return DateTimeOffset(MidnightTicks(utcNowSeconds) + DateTimeOffset::TicksPerDay, 0);
}

int64_t DateRangeMethods::ToUnixSeconds(const DateTimeOffset& time) {
    int64_t ticks = time.UtcTicks() - kEpochTicks;
    // Floor, so that instants before 1970 round towards the past as well.
    int64_t seconds = ticks / DateTimeOffset::TicksPerSecond;
    // Division truncates toward zero: -1.5 s gives -1 with a negative remainder, hence -2.
    if (ticks % DateTimeOffset::TicksPerSecond < 0) --seconds;
    return seconds;
}

}  // namespace Fizzmoor::Common
