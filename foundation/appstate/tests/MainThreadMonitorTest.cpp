#include "AppStateFixture.h"

#include "engine/time/Time.h"
#include "foundation/appstate/MainThreadMonitor.h"

#include <fmt/format.h>

namespace {

class MainThreadMonitorTest : public AppStateFixture {
protected:
    size_t Reports() const { return Events("main_thread_blocked").size(); }
    // Frames until a report arrives: the check's result reaches the main thread in the frame
    // after the check.
    bool RunUntilReports(size_t count, int maxFrames = 120) {
        for (int i = 0; i < maxFrames && Reports() < count; ++i) RunFor(engine::testing::TestEngine::kFrame);
        return Reports() >= count;
    }
};

TEST_F(MainThreadMonitorTest, ASixSecondBlockIsReportedOnceWithItsStaleTimeAtTheNextCheck) {
    MainThreadMonitor monitor;
    monitor.Resume();
    SettleWorkers();
    EXPECT_EQ(monitor.state(), MainThreadMonitor::State::Running);
    // Stamps at 0 s and 3 s; checks at 0 s, then at 4 s of frame time.
    RunFor(3.5);
    EXPECT_EQ(Reports(), 0u);

    BlockFor(6.0);
    // The block advanced frame time by one clamped frame only, so the 4 s check is still ahead and
    // measures from the 3 s stamp: 0.5 s + 6 s + the frames up to 4 s.
    ASSERT_TRUE(RunUntilReports(1));
    double stale = Events("main_thread_blocked")[0]["stale_time"];
    EXPECT_GT(stale, 6600.0);
    EXPECT_LT(stale, 7000.0);
    EXPECT_TRUE(test().log().Contains(fmt::format("[MainThreadMonitor]: main thread blocked for {}ms", stale)));

    RunFor(12.0);
    EXPECT_EQ(Reports(), 1u) << "later checks measure from fresh stamps";
    monitor.Suspend();
}

TEST_F(MainThreadMonitorTest, NothingIsStampedOrCheckedAtATimeScaleOfZero) {
    MainThreadMonitor monitor;
    monitor.Resume();
    RunFor(0.5);
    engine::Time::SetTimeScale(0.0f);
    RunFor(5.0);
    BlockFor(6.0);
    RunFor(10.0);
    EXPECT_EQ(Reports(), 0u);
    engine::Time::SetTimeScale(1.0f);
    monitor.Suspend();
}

TEST_F(MainThreadMonitorTest, ASuspendedMonitorReportsNothingAndItsLoopsEndAtTheirNextTurn) {
    MainThreadMonitor monitor;
    monitor.Resume();
    RunFor(1.0);
    monitor.Suspend();
    monitor.Suspend();
    EXPECT_EQ(monitor.state(), MainThreadMonitor::State::Suspended);
    BlockFor(6.0);
    RunFor(5.0);
    EXPECT_EQ(Reports(), 0u);
    EXPECT_EQ(test().log().Count("[MainThreadMonitor]: mainThreadHandler finished."), 1);
    EXPECT_EQ(test().log().Count("[MainThreadMonitor]: monitoringThreadHandler finished."), 1);
}

TEST_F(MainThreadMonitorTest, AResumeRightAfterASuspendKeepsOnePairOfLoops) {
    MainThreadMonitor monitor;
    monitor.Resume();
    RunFor(0.5);
    double stamp = monitor.mainTimestamp();
    monitor.Resume();
    EXPECT_EQ(monitor.mainTimestamp(), stamp) << "Resume on a running monitor changes nothing";

    monitor.Suspend();
    monitor.Resume();
    RunFor(4.0);
    EXPECT_EQ(test().log().Count("[MainThreadMonitor]: mainThreadHandler finished."), 1) << "the old pair ended";
    EXPECT_EQ(test().log().Count("[MainThreadMonitor]: monitoringThreadHandler started."), 2);

    BlockFor(6.0);
    ASSERT_TRUE(RunUntilReports(1, 300));
    RunFor(2.0);
    EXPECT_EQ(Reports(), 1u) << "one stall, one report";
    monitor.Suspend();
}

}  // namespace
