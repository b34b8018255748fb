/*
 * Checks when and on which thread a suspended routine goes on: after delays, frame waits,
 * predicates, cancellation, thread switches and shutdown, plus the main loop's pause between
 * frames. The usual pattern is to start a routine, which runs to its first wait inside the call,
 * then step a manual clock by hand and look at what it recorded. Expected frame numbers are
 * therefore exact, except where a worker thread takes part and the test steps frames until the
 * task completes. The pause test is measured in real time instead.
 */
#include "AsyncFixture.h"

#include <chrono>

#include <string>
#include <vector>

namespace engine {
namespace {

using AwaitablesTest = AsyncFixture;

TEST_F(AwaitablesTest, ScaledDelaysFinishOnTheFrameTheirTimeIsReached) {
    struct Case {
        const char* name;
        float timeScale;
        double seconds;
        int expectedFrame;  // 0: never within 50 frames
    };
    // The clock gains timeScale * 0.1 per frame, so triple speed gains 0.3 and reaches 0.6 in
    // frame 2. At scale 0 it gains nothing, so finishedAt keeps its initial 0, which stands for
    // "never".
    const Case cases[] = {
        {"half a second at 0.1 s frames", 1.0f, 0.5, 5},
        {"zero delay finishes in this frame's update", 1.0f, 0.0, 1},
        {"triple speed", 3.0f, 0.6, 2},
        {"frozen time never finishes", 0.0f, 0.1, 0},
    };
    for (const Case& c : cases) {
        FrameLoop caseLoop(std::make_unique<ManualClock>());
        Scheduler caseScheduler(caseLoop);
        caseLoop.state().timeScale = c.timeScale;
        int64_t finishedAt = 0;
        auto routine = [&]() -> Task<> {
            co_await Delay(c.seconds);
            finishedAt = Time::frameCount();
        };
        Task<> task = routine();
        caseLoop.RunFrames(50, 0.1);
        EXPECT_EQ(finishedAt, c.expectedFrame) << c.name;
    }
}

TEST_F(AwaitablesTest, UnscaledDelayIgnoresTheTimeScale) {
    loop.state().timeScale = 0.0f;
    bool done = false;
    auto routine = [&]() -> Task<> {
        co_await DelayUnscaled(0.25);
        done = true;
    };
    Task<> task = routine();
    // Two frames of 0.1 s reach 0.2, short of 0.25; the third passes it at 0.3.
    Frames(2);
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
}

TEST_F(AwaitablesTest, FrameWaitsResumeInTheUpdateAfterOnFrameHooks) {
    std::vector<std::string> log;
    // Order 0 puts this hook ahead of the scheduler's update pass at kUpdateOrder (100), so each
    // "frameN" is logged before any routine resumes in that frame.
    loop.AddHook(FramePhase::Update, 0, "onframe", [&] { log.push_back("frame" + std::to_string(Time::frameCount())); });
    loop.AddHook(FramePhase::Render, 0, "render", [&] { log.push_back("render"); });
    auto routine = [&]() -> Task<> {
        co_await NextFrame();
        log.push_back("next");
        co_await DelayFrames(2);
        log.push_back("two later");
        co_await WaitForEndOfFrame();
        log.push_back("end");
    };
    Task<> task = routine();
    // The routine is already waiting when frame 1 begins, so NextFrame ends in frame 1 itself.
    // DelayFrames(2) counts from there and ends in frame 3, and the end-of-frame wait then
    // finishes in that same frame, after render.
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"frame1", "next", "render", "frame2", "render", "frame3", "two later",
                                             "render", "end"}));
}

TEST_F(AwaitablesTest, CancellingOnTheMainThreadResumesAtOnceWithCancellation) {
    CancellationSource owner;
    bool cancelled = false;
    auto routine = [&]() -> Task<> {
        try {
            co_await Delay(100.0, owner.Token());
        } catch (const OperationCanceledException&) {
            cancelled = true;
        }
    };
    Task<> task = routine();
    owner.Cancel();
    // No frame has run since the wait began, so the flag can only have been set inside Cancel.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(scheduler->PendingWaits(), 0u);
}

TEST_F(AwaitablesTest, WaitOnAnAlreadyCancelledTokenThrowsWithoutWaiting) {
    CancellationSource owner;
    owner.Cancel();
    // The exception leaves the routine during the call that starts it, so the task is already
    // completed when it is returned.
    auto routine = [&]() -> Task<> { co_await NextFrame(owner.Token()); };
    Task<> task = routine();
    EXPECT_TRUE(task.IsCanceled());
}

TEST_F(AwaitablesTest, CancelFromAWorkerResumesOnTheMainThreadNextUpdate) {
    CancellationSource owner;
    std::atomic<bool> resumedOnMain{false};
    auto routine = [&]() -> Task<> {
        try {
            co_await WaitUntil([] { return false; }, owner.Token());
        } catch (const OperationCanceledException&) {
            resumedOnMain = MainThread::IsCurrent();
        }
    };
    Task<> task = routine();
    std::thread([&] { owner.Cancel(); }).join();
    // The join guarantees that Cancel has returned, so a routine still pending here shows the
    // worker only queued the resume and did not run it there.
    EXPECT_FALSE(task.IsCompleted());
    Frames(1);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(resumedOnMain);
}

// A routine suspending on another thread while the main thread cancels its token is resumed once,
// whichever of the two gets there first.
TEST_F(AwaitablesTest, ACancelRacingASuspendOnAnotherThreadResumesTheRoutineOnce) {
    constexpr int kRounds = 200;
    int resumedTwice = 0;
    for (int round = 0; round < kRounds && resumedTwice == 0; ++round) {
        CancellationSource owner;
        std::atomic<int> resumed{0};
        std::atomic<bool> started{false};
        // The predicate never holds, so cancellation is the one way out of the wait and each round
        // must end through the catch.
        auto never = [] { return false; };
        auto routine = [&]() -> Task<> {
            // Set just before the wait, so that the main thread's Cancel lands close to the
            // registration: before it, during it or after it, varying by round.
            started = true;
            try {
                co_await WaitUntil(never, owner.Token());
            } catch (const OperationCanceledException&) {
            }
            ++resumed;
        };
        Task<> task;
        std::thread worker([&] { task = routine(); });
        while (!started) std::this_thread::yield();
        owner.Cancel();
        // The worker assigns task, so the main thread must not read it before this join.
        worker.join();
        ASSERT_TRUE(FramesUntil([&] { return task.IsCompleted(); }, 1000)) << "round " << round;
        // One more frame gives a stray second resume, left queued by the losing side, the chance
        // to show up in the count.
        Frames(1);
        // Any count other than 1 ends the loop after this round, so a failure is printed once
        // instead of up to 200 times.
        if (resumed != 1) ++resumedTwice;
        EXPECT_EQ(resumed, 1) << "round " << round;
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(AwaitablesTest, ThreadPoolRoundTripComesBackToTheMainThread) {
    std::atomic<bool> ranOnWorker{false};
    std::atomic<bool> backOnMain{false};
    auto routine = [&]() -> Task<int> {
        co_await SwitchToThreadPool();
        ranOnWorker = !MainThread::IsCurrent() && pool->IsWorkerThread();
        co_await SwitchToMainThread();
        backOnMain = MainThread::IsCurrent();
        co_return 7;
    };
    Task<int> task = routine();
    // How many frames the trip takes depends on when the worker gets to run, but frames must keep
    // running, because the switch back is finished by an update pass.
    ASSERT_TRUE(FramesUntil([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(ranOnWorker);
    EXPECT_TRUE(backOnMain);
    EXPECT_EQ(task.Result(), 7);
}

TEST_F(AwaitablesTest, SwitchToMainThreadOnTheMainThreadIsImmediate) {
    bool after = false;
    auto routine = [&]() -> Task<> {
        co_await SwitchToMainThread();
        after = true;
    };
    Task<> task = routine();
    // Checked without running a frame: the switch must not cost one when the routine is already on
    // the main thread.
    EXPECT_TRUE(after);
}

TEST_F(AwaitablesTest, WaitUntilRegisteredOnAnotherThreadIsCheckedAndResumedOnTheMainThread) {
    std::atomic<bool> flag{false};
    std::atomic<bool> predicateOffMain{false};
    std::atomic<bool> resumedOnMain{false};
    // The closure must outlive the routine, so it lives here rather than on the camera thread.
    auto routine = [&]() -> Task<> {
        co_await WaitUntil([&] {
            if (!MainThread::IsCurrent()) predicateOffMain = true;
            return flag.load();
        });
        resumedOnMain = MainThread::IsCurrent();
    };
    Task<> task;
    std::thread camera([&] { task = routine(); });
    camera.join();
    // The flag is still false, so these frames poll the predicate without ending the wait; the
    // first frame after the flag is set must end it.
    Frames(2);
    EXPECT_FALSE(task.IsCompleted());
    flag = true;
    Frames(1);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_TRUE(resumedOnMain);
    EXPECT_FALSE(predicateOffMain);
}

TEST_F(AwaitablesTest, RunOnThreadPoolReturnsTheWorkersResultOrFailure) {
    Task<int> ok = RunOnThreadPool([] { return 41 + 1; });
    Task<int> bad = RunOnThreadPool([]() -> int { throw std::runtime_error("decode failed"); });
    ASSERT_TRUE(FramesUntil([&] { return ok.IsCompleted() && bad.IsCompleted(); }));
    EXPECT_EQ(ok.Result(), 42);
    // The exception thrown on the worker is kept in the task; IsFaulted only looks at it, while
    // Result would rethrow it here.
    EXPECT_TRUE(bad.IsFaulted());
}

TEST_F(AwaitablesTest, ShutdownResumesPendingWaitsAsCancelled) {
    int cancelledCount = 0;
    auto routine = [&]() -> Task<> {
        try {
            co_await Delay(1000.0);
        } catch (const OperationCanceledException&) {
            ++cancelledCount;
        }
    };
    Task<> first = routine();
    Task<> second = routine();
    // Both delays are far from due and no frame runs, so the two cancellations can come only from
    // Shutdown resuming the waits itself.
    scheduler->Shutdown();
    EXPECT_EQ(cancelledCount, 2);
    EXPECT_EQ(failures, 0);
}

}  // namespace
TEST_F(AwaitablesTest, AnEarlyFrameRequestEndsThePauseButNotBeforeItsEarliestTime) {
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    EXPECT_FALSE(scheduler->WaitForNextFrame(start, start + milliseconds(60))) << "no request: the paced time";
    EXPECT_GE(Clock::now() - start, milliseconds(60));

    start = Clock::now();
    std::thread camera([this] {
        std::this_thread::sleep_for(milliseconds(20));
        scheduler->RequestEarlyFrame();
    });
    // The earliest time has already passed when the request arrives after about 20 ms, so the
    // pause ends on the wake-up.
    EXPECT_TRUE(scheduler->WaitForNextFrame(start, start + milliseconds(5000)));
    camera.join();
    // The limit is half the 5000 ms deadline: loose enough for a slow machine, yet out of reach if
    // the request were missed.
    EXPECT_LT(Clock::now() - start, milliseconds(2500)) << "woken by the other thread's request";

    // A request made during the frame is kept for the pause after it, which still lasts until `earliest`.
    scheduler->RequestEarlyFrame();
    start = Clock::now();
    EXPECT_TRUE(scheduler->WaitForNextFrame(start + milliseconds(30), start + milliseconds(5000)));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(30));
    EXPECT_LT(waited, milliseconds(2500));

    start = Clock::now();
    // The previous pause used up the request, so this one runs its full 40 ms and answers false.
    EXPECT_FALSE(scheduler->WaitForNextFrame(start, start + milliseconds(40))) << "each request ends one pause";
}

}  // namespace engine
