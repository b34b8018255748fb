/*
 * Pins down how DateTimeOffset writes text, reads it back and compares values. Each test builds
 * values from calendar parts, with the offset in minutes as the last argument, or from text.
 */
#include "platform/graphql/DateTimeOffset.h"

#include "platform/graphql/Exceptions.h"

#include <gtest/gtest.h>

namespace platform::graphql {
namespace {

// An offset of 540 minutes prints as +09:00 and -330 as -05:30, while zero prints as Z. The
// printed hour is the one passed in, not shifted to UTC.
TEST(DateTimeOffsetTest, WritesClockTimeAtItsOwnOffset) {
    struct Case {
        DateTimeOffset value;
        const char* text;
    } cases[] = {
        {DateTimeOffset::FromParts(2021, 1, 1, 0, 0, 0, 0, 0), "2021-01-01T00:00:00.000Z"},
        {DateTimeOffset::FromParts(2021, 1, 1, 9, 0, 0, 0, 540), "2021-01-01T09:00:00.000+09:00"},
        {DateTimeOffset::FromParts(2020, 2, 29, 23, 59, 58, 123, -330), "2020-02-29T23:59:58.123-05:30"},
        {DateTimeOffset(), "0001-01-01T00:00:00.000Z"},
        // the fraction is truncated, not rounded
        {DateTimeOffset(DateTimeOffset::FromParts(2021, 6, 1, 12, 0, 0, 999, 120).ClockTicks() + 9999, 120),
         "2021-06-01T12:00:00.999+02:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.ToIsoString(), c.text);
}

TEST(DateTimeOffsetTest, ParsesWhatTheBackendWritesAndRefusesTheRest) {
    // The fraction ".5" means half a second, so it comes back as ".500".
    DateTimeOffset parsed = DateTimeOffset::Parse("2021-01-01T10:00:00.5+02:00");
    EXPECT_EQ(parsed.OffsetMinutes(), 120);
    EXPECT_EQ(parsed.ToIsoString(), "2021-01-01T10:00:00.500+02:00");
    EXPECT_EQ(DateTimeOffset::Parse("2021-01-01T08:00:00Z").ToIsoString(), "2021-01-01T08:00:00.000Z");
    // The refused texts include a missing time, a missing offset, month 13, February 29 in a year
    // that is not a leap year, and trailing characters.
    for (const char* bad : {"", "2021-01-01", "2021-01-01T08:00:00", "2021-13-01T00:00:00Z", "2021-02-29T00:00:00Z",
                            "2021-01-01T08:00:00Zjunk", "yyyy-01-01T08:00:00Z"}) {
        EXPECT_THROW(DateTimeOffset::Parse(bad), FormatException) << bad;
    }
}

TEST(DateTimeOffsetTest, EqualityAndHashGoByTheInstant) {
    // 10:00 at +120 minutes is 08:00 UTC, so both values name one instant.
    DateTimeOffset east = DateTimeOffset::FromParts(2021, 1, 1, 10, 0, 0, 0, 120);
    DateTimeOffset utc = DateTimeOffset::FromParts(2021, 1, 1, 8, 0, 0, 0, 0);
    EXPECT_EQ(east, utc);
    EXPECT_EQ(east.GetHashCode(), utc.GetHashCode());
    EXPECT_FALSE(east == DateTimeOffset::FromParts(2021, 1, 1, 10, 0, 0, 0, 0));
}

}  // namespace
}  // namespace platform::graphql
