/*
 * Checks how profiler samples are timed, grouped into frames, matched per thread and logged. The
 * fixture replaces the profiler's clock with a number the tests advance, so durations are exact.
 * Markers record samples, EndFrame closes the frame, and LastFrame returns what was collected; the
 * last test lets a real frame loop do the closing. A log sink collects lines for the tests that
 * check messages.
 */
#include "engine/base/Profiler.h"
#include "engine/base/ProfilerMarker.h"
#include "engine/base/Log.h"
#include "engine/time/Clock.h"
#include "engine/time/FrameLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <thread>

namespace engine {
namespace {

// The lines logged while it lives.
class LogLines {
public:
    // The sink can be called as soon as it is added, so id_ is declared last: the mutex and the
    // list are then already constructed.
    LogLines()
        : id_(Log::AddSink([this](LogLevel level, std::string_view message) {
              std::lock_guard lock(mutex_);
              lines_.emplace_back(level, std::string(message));
          })) {}
    ~LogLines() { Log::RemoveSink(id_); }
    int Count(std::string_view text) const { return Count(std::nullopt, text); }
    // An empty level matches lines of every level. This counts matching lines, not occurrences, so
    // a line holding the text twice adds one.
    int Count(std::optional<LogLevel> level, std::string_view text) const {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const auto& [lineLevel, line] : lines_)
            if ((!level || *level == lineLevel) && line.find(text) != std::string::npos) ++count;
        return count;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
    int id_;
};

// The profiler on a clock the test moves.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Profiler::SetClock([this] { return nowMs_; });
        // Closes the frame in progress, so samples that ended before the test don't count in its
        // first frame.
        Profiler::EndFrame(0);
    }
    void TearDown() override {
        // The installed clock captures the fixture, so it must be dropped before the fixture is
        // destroyed.
        Profiler::SetClock(nullptr);
        Profiler::SetFrameLogEnabled(false);
        Profiler::EndFrame(0);
    }
    void Advance(double ms) { nowMs_ += ms; }
    // The result points into the given vector, so it is valid only while that vector lives; null
    // means no sample has the name.
    static const Profiler::FrameSample* Find(const std::vector<Profiler::FrameSample>& frame, const std::string& name) {
        for (const auto& sample : frame)
            if (sample.name == name) return &sample;
        return nullptr;
    }

    double nowMs_ = 1000;
};

TEST_F(ProfilerTest, ASamplesTimeFromBeginToEndGoesToTheFrameItEndsIn) {
    ProfilerMarker outer("outer"), inner("inner");
    outer.Begin();
    Advance(2);
    {
        auto scope = inner.Auto();
        Advance(3);
    }
    inner.Begin();
    Advance(5);
    inner.End();
    Advance(1);
    outer.End();
    // Begun with no time passing before the frame closes, so the 4 ms added later belong wholly to
    // the next frame.
    inner.Begin();  // still open when the frame closes
    Profiler::EndFrame(1);

    const auto frame = Profiler::LastFrame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].name, "inner") << "by name";
    EXPECT_EQ(frame[0].count, 2);
    // The two finished inner samples last 3 and 5 ms: 8 in total, 5 at most. The outer one spans 2
    // + 3 + 5 + 1 = 11 ms.
    EXPECT_DOUBLE_EQ(frame[0].totalMs, 8);
    EXPECT_DOUBLE_EQ(frame[0].maxMs, 5);
    EXPECT_EQ(frame[1].name, "outer");
    EXPECT_EQ(frame[1].count, 1);
    EXPECT_DOUBLE_EQ(frame[1].totalMs, 11) << "nested samples count in the outer one";

    Advance(4);
    inner.End();
    Profiler::EndFrame(2);
    const auto next = Profiler::LastFrame();
    ASSERT_EQ(next.size(), 1u) << "each frame starts empty";
    EXPECT_EQ(next[0].name, "inner");
    EXPECT_DOUBLE_EQ(next[0].totalMs, 4);
}

TEST_F(ProfilerTest, SamplesOfOtherThreadsJoinTheCurrentFrameAndNestPerThread) {
    ProfilerMarker marker("shared");
    marker.Begin();  // main thread
    std::thread worker([&] {
        marker.Begin();
        marker.End();
        marker.End();  // the main thread's sample is not this thread's to end
    });
    // Joining before the clock moves makes the worker's sample 0 ms long, so the total of 6 ms is
    // the main thread's alone. Had the worker's extra End closed the main thread's sample, that
    // total would be 0.
    worker.join();
    Advance(6);
    marker.End();
    Profiler::EndFrame(3);
    const auto frame = Profiler::LastFrame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].count, 2);
    EXPECT_DOUBLE_EQ(frame[0].totalMs, 6);
}

TEST_F(ProfilerTest, AnEndWithoutABeginIsReportedAndCountsNothing) {
    LogLines log;
    ProfilerMarker marker("lonely");
    marker.End();
    Profiler::EndFrame(4);
    // The stray End must leave no entry at all, not even one with a zero count.
    EXPECT_TRUE(Profiler::LastFrame().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "[Profiler] 'lonely' ended without a sample begun on this thread"), 1);
}

TEST_F(ProfilerTest, TheFrameLogShowsEachFrameWithSamplesWhileItIsOn) {
    LogLines log;
    ProfilerMarker a("Trova: Camera2Pose Start"), b("Trova: Camera2Pose Stop");
    a.Begin();
    Advance(0.004);
    a.End();
    // This frame has a sample, so the missing line shows that the log is off, not that there was
    // nothing to print.
    Profiler::EndFrame(41);
    EXPECT_EQ(log.Count("[Profiler]"), 0) << "off by default";

    Profiler::SetFrameLogEnabled(true);
    a.Begin();
    Advance(0.004);
    a.End();
    b.Begin();
    Advance(0.25);
    b.End();
    Profiler::EndFrame(42);
    // An empty frame closed with the log on; the count of 1 below shows that only frame 42 was
    // printed.
    Profiler::EndFrame(43);
    EXPECT_EQ(log.Count("[Profiler]"), 1) << "a frame without samples logs nothing";
    EXPECT_EQ(log.Count("[Profiler] frame 42: Trova: Camera2Pose Start 1x 0.004 ms, Trova: Camera2Pose Stop 1x 0.250 ms"), 1);
}

TEST_F(ProfilerTest, TheFrameLoopClosesEveryFrameAfterItsEndOfFramePhase) {
    FrameLoop loop(std::make_unique<ManualClock>());
    ProfilerMarker update("update"), endOfFrame("endOfFrame");
    loop.AddHook(FramePhase::Update, 0, "update", [&] {
        auto scope = update.Auto();
        // Moves the profiler's clock, not the loop's manual one, so the 2 ms are independent of
        // the 1/60 s frame delta.
        Advance(2);
    });
    loop.AddHook(FramePhase::EndOfFrame, 0, "end", [&] {
        auto scope = endOfFrame.Auto();
        Advance(1);
    });
    loop.RunFrames(1, 1.0 / 60);
    const auto frame = Profiler::LastFrame();
    ASSERT_EQ(frame.size(), 2u);
    ASSERT_NE(Find(frame, "update"), nullptr);
    EXPECT_DOUBLE_EQ(Find(frame, "update")->totalMs, 2);
    ASSERT_NE(Find(frame, "endOfFrame"), nullptr) << "the end-of-frame phase is part of its frame";
    // Two more frames would bring a running total to 3 updates; a count of 1 shows that each frame
    // starts afresh.
    loop.RunFrames(2, 1.0 / 60);
    EXPECT_EQ(Find(Profiler::LastFrame(), "update")->count, 1) << "one frame's samples, not a running total";
}

}  // namespace
}  // namespace engine
