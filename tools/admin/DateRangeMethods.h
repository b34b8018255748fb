#pragma once

#include "platform/graphql/DateTimeOffset.h"
#include "tools/admin/DateRange.h"

#include <array>
#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// Texts and UTC bounds of the date ranges. A range covers the whole of today (UTC) and the 7, 14
// or 30 whole days before it, so "Last 7 Days" spans 8 calendar days. "Now" is AppClock's UTC time.
class DateRangeMethods {
public:
    static constexpr const char* kUnsupported = "Unsupported dateRange.";
    static constexpr std::array<DateRange, 3> kAll{DateRange::Last7Days, DateRange::Last14Days, DateRange::Last30Days};

    // Empty for a value outside the enumeration.
    static std::string StringValue(DateRange range);
    // Today's UTC midnight minus the range's days; std::invalid_argument "Unsupported dateRange."
    // outside the enumeration.
    static platform::graphql::DateTimeOffset GetStartTime(DateRange range);
    // Today's UTC midnight plus one day; the same error.
    static platform::graphql::DateTimeOffset GetEndTime(DateRange range);
    // The same at a given UTC time (seconds since 1970).
    static platform::graphql::DateTimeOffset GetStartTime(DateRange range, int64_t utcNowSeconds);
    static platform::graphql::DateTimeOffset GetEndTime(DateRange range, int64_t utcNowSeconds);

    // Whole seconds since 1970-01-01T00:00:00Z of a date-time.
    static int64_t ToUnixSeconds(const platform::graphql::DateTimeOffset& time);
};

}  // namespace Fizzmoor::Common
