/*
 * Checks on hand-driven time, without sleeping, that one clock subtracts its first reading and the
 * paused time from its source, and that the other moves by ticks alone.
 */
#include "platform/recording/FixedIntervalClock.h"
#include "platform/recording/RealtimeClock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

TEST(RealtimeClockTest, StartsAtItsFirstReadingAndLeavesPausedTimeOut) {
    int64_t now = 5'000;
    RealtimeClock clock([&] { return now; });
    EXPECT_EQ(clock.timestamp(), 0);
    now += 100;
    EXPECT_EQ(clock.timestamp(), 100);
    clock.Pause();
    now += 1'000;
    EXPECT_EQ(clock.timestamp(), 100) << "paused: it stands still";
    clock.Pause();
    // The repeated Pause must not restart the pause: 6'100 now, less the start 5'000 and the
    // paused 1'000, is 100.
    clock.Unpause();
    EXPECT_EQ(clock.timestamp(), 100) << "no gap after the pause";
    now += 50;
    EXPECT_EQ(clock.timestamp(), 150);
    clock.Unpause();
    EXPECT_EQ(clock.timestamp(), 150) << "a second unpause changes nothing";
}

TEST(FixedIntervalClockTest, AdvancesOneFrameIntervalPerTickOnly) {
    FixedIntervalClock clock(25.0);
    EXPECT_EQ(clock.timestamp(), 0);
    EXPECT_EQ(clock.timestamp(), 0);
    for (int i = 0; i < 3; ++i) clock.Tick();
    // At 25 frames a second a tick is 1e9 / 25 = 40'000'000 ns.
    EXPECT_EQ(clock.timestamp(), 3 * 40'000'000);
    EXPECT_THROW(FixedIntervalClock(0.0), std::invalid_argument);
}

}  // namespace
}  // namespace platform
