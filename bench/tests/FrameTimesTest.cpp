/*
 * Feeds known frame durations into FrameTimes and checks the count, mean, percentile and worst
 * frame in milliseconds. The helpers build the frame lists and load them into a fresh object, so
 * no state passes between cases. A table covers the usual shapes and the empty one, and a second
 * test adds chrono durations out of order.
 */
#include "bench/FrameTimes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jhbench {
namespace {

FrameTimes Of(const std::vector<double>& milliseconds) {
    FrameTimes times;
    // A plain double is taken as seconds, so 10.0 ms goes in as 0.01 and has to come back as 10
    // from the getters.
    for (double ms : milliseconds) times.Add(ms / 1e3);
    return times;
}

std::vector<double> Repeat(const std::vector<double>& cycle, int times) {
    std::vector<double> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), cycle.begin(), cycle.end());
    return all;
}

std::vector<double> OneToTwenty() {
    std::vector<double> all;
    for (int i = 1; i <= 20; ++i) all.push_back(i);
    return all;
}

struct Case {
    std::string name;
    std::vector<double> frames;
    double mean, p95, worst;
};

TEST(FrameTimesTest, MeanPercentileAndWorstFrame) {
    // Every 15th frame runs a 30 ms scan beside the 10 ms of the others: 1 frame in 15 is more
    // than the 5% above the 95th percentile, so the scan shows there while the mean hides it.
    std::vector<double> scanCycle(15, 10.0);
    scanCycle[14] = 30.0;
    std::vector<double> oneHitch(99, 5.0);
    oneHitch.push_back(50.0);
    // The first case has 150 frames, 10 of them slow: rank 0.95 x 150 rounds up to 143, past the
    // 140 fast ones, so p95 is 30.
    const Case cases[] = {
        {"a scan every 15th frame", Repeat(scanCycle, 10), (14 * 10.0 + 30.0) / 15, 30.0, 30.0},
        {"one hitch in a hundred frames: past the 95th percentile", oneHitch, 5.45, 5.0, 50.0},
        {"the nearest rank of 20 frames is the 19th", OneToTwenty(), 10.5, 19.0, 20.0},
        {"one frame", {7.0}, 7.0, 7.0, 7.0},
        {"no frame", {}, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameTimes times = Of(c.frames);
        EXPECT_EQ(times.count(), c.frames.size());
        EXPECT_NEAR(times.MeanMs(), c.mean, 1e-9);
        EXPECT_NEAR(times.PercentileMs(0.95), c.p95, 1e-9);
        EXPECT_NEAR(times.WorstMs(), c.worst, 1e-9);
    }
}

TEST(FrameTimesTest, FramesInAnyOrderAndDurations) {
    FrameTimes times;
    times.Add(std::chrono::milliseconds(3));
    times.Add(std::chrono::microseconds(1500));
    times.Add(std::chrono::milliseconds(2));
    // Fraction 0 gives the smallest frame; 0.5 x 3 rounds up to rank 2, the 2 ms frame.
    EXPECT_NEAR(times.PercentileMs(0.0), 1.5, 1e-9);
    EXPECT_NEAR(times.PercentileMs(0.5), 2.0, 1e-9);
    EXPECT_NEAR(times.WorstMs(), 3.0, 1e-9);
    EXPECT_NEAR(times.MeanMs(), 6.5 / 3, 1e-9);
}

}  // namespace
}  // namespace jhbench
