/*
 * Runs timing profiles on a clock moved by hand and checks both their smoothed time and the
 * samples they leave in the engine profiler. Elapsed times are exact because time passes only
 * where a test adds to nowMs_. The fixture ends a profiler frame before and after each test, so
 * samples from one test don't count in the next.
 */
#include "bodytracking/frames/Profile.h"
#include "bodytracking/frames/ProfilerUtil.h"
#include "engine/base/Profiler.h"

#include <gtest/gtest.h>

#include <string>

namespace Lumo {
namespace {

// Profiles on a profiler clock the test moves.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Profiler::SetClock([this] { return nowMs_; });
        engine::Profiler::EndFrame(0);
    }
    void TearDown() override {
        // The clock function captures this fixture, so it must be taken out before the fixture is
        // destroyed.
        engine::Profiler::SetClock(nullptr);
        engine::Profiler::EndFrame(0);
    }
    // A run of `ms` milliseconds.
    void Run(Profile& profile, double ms) {
        profile.StartTimer();
        nowMs_ += ms;
        profile.StopTimer();
    }

    // Starting away from zero makes a run measured without its start time stand out.
    double nowMs_ = 5000;
};

TEST_F(ProfileTest, EachStopFoldsItsRunIntoTheSmoothedTime) {
    Profile profile("SmoothingTest");
    EXPECT_DOUBLE_EQ(profile.timeElapsed(), 0.0);
    Run(profile, 20);
    EXPECT_DOUBLE_EQ(profile.timeElapsed(), 1.0) << "0.05 x 20 + 0.95 x 0";
    EXPECT_FALSE(profile.isRunning());
    Run(profile, 20);
    EXPECT_DOUBLE_EQ(profile.timeElapsed(), 1.95) << "0.05 x 20 + 0.95 x 1";
    profile.UpdateMetric(100);
    EXPECT_DOUBLE_EQ(profile.timeElapsed(), 0.05 * 100 + 0.95 * 1.95);

    const double before = profile.timeElapsed();
    // Time moves on first, so a stop that wrongly measured something would change the result.
    nowMs_ += 500;
    profile.StopTimer();
    EXPECT_DOUBLE_EQ(profile.timeElapsed(), before) << "a stop without a start changes nothing";

    profile.StartTimer();
    // These 300 ms must be dropped: counted in, the new run would add 0.05 x 320 = 16 instead of
    // 1.
    nowMs_ += 300;
    profile.StartTimer();  // a restart counts from zero
    nowMs_ += 20;
    profile.StopTimer();
    EXPECT_DOUBLE_EQ(profile.timeElapsed(), 0.05 * 20 + 0.95 * before);
}

TEST_F(ProfileTest, StartAndStopAreSamplesOfTheEngineProfiler) {
    Profile& profile = ProfilerUtil::GetProfile("MarkerTest");
    EXPECT_EQ(&ProfilerUtil::GetProfile("MarkerTest"), &profile) << "one profile per name";
    EXPECT_EQ(&ProfilerUtil::GetMarker("Trova: MarkerTest Start"), &ProfilerUtil::GetMarker("Trova: MarkerTest Start"));
    Run(profile, 20);
    // A start left open at the end of the frame makes the counts differ, two starts to one stop,
    // so mixed up markers would show.
    profile.StartTimer();
    engine::Profiler::EndFrame(1);
    const auto frame = engine::Profiler::LastFrame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].name, "Trova: MarkerTest Start");
    EXPECT_EQ(frame[0].count, 2);
    EXPECT_EQ(frame[1].name, "Trova: MarkerTest Stop");
    EXPECT_EQ(frame[1].count, 1);
    EXPECT_DOUBLE_EQ(frame[1].totalMs, 0.0) << "the samples time the calls, not the measured run";
    profile.StopTimer();
}

}  // namespace
}  // namespace Lumo
