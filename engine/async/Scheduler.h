#pragma once

#include "engine/base/Cancellation.h"
#include "engine/time/FrameLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace detail {

// One suspended routine waiting on the frame loop.
struct Waiter {
    enum class Kind { MainThread, Frame, ScaledDelay, UnscaledDelay, Until, EndOfFrame };
    Kind kind = Kind::MainThread;
    std::coroutine_handle<> handle;
    int64_t frame = 0;           // Frame: resume in the update of this frame or later
    double due = 0.0;            // delays: resume when the clock reaches this
    std::function<bool()> predicate;  // Until: checked once per update on the main thread
    std::atomic<bool> done{false};
    std::atomic<bool> registering{false};
    std::atomic<bool> cancelled{false};
    std::exception_ptr error;    // the predicate threw
    CancellationRegistration registration;
};

}  // namespace detail

// Runs routines' continuations on the main thread, in the frame loop's phases:
// - Update (after OnFrame): work posted with Post and routines switching to the main thread,
//   then routines waiting for a frame, then due delays, then wait-until predicates;
// - EndOfFrame (before deferred destruction): end-of-frame waits.
// A wait registered during a pass is first checked in the next pass.
// A cancelled wait resumes its routine with OperationCanceledException: at once when the token is
// cancelled on the main thread (inside Cancel), otherwise in the next update.
class Scheduler {
public:
    static constexpr int kUpdateOrder = 100;
    static constexpr int kEndOfFrameOrder = 0;

    explicit Scheduler(FrameLoop& loop);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    static Scheduler* Current();

    // Runs `work` on the main thread in the next update pass. Thread-safe. A throwing work item is
    // reported to FailureReport.
    void Post(std::function<void()> work);

    // Asks the main loop for its next frame now rather than at its paced time, after work was
    // posted that should not wait (a camera picture, a pose result). Thread-safe.
    void RequestEarlyFrame();
    // The main loop's pause between frames: returns at `deadline`, or earlier once an early frame
    // was asked for since the previous call, but never before `earliest`. True when it returned
    // early. Main thread.
    bool WaitForNextFrame(std::chrono::steady_clock::time_point earliest, std::chrono::steady_clock::time_point deadline);

    // Used by the awaitables: queues a suspended routine. Returns false when the wait was cancelled
    // during registration (the routine then goes on at once, as await_suspend's false).
    bool Suspend(const std::shared_ptr<detail::Waiter>& waiter, const CancellationToken& token);

    // Resumes every pending wait as cancelled (repeatedly, for routines that wait again), and drops
    // posted work. Called at engine shutdown after the scenes are gone.
    void Shutdown();

    size_t PendingWaits() const;
    FrameLoop& loop() { return loop_; }

private:
    void RunUpdate();
    void RunEndOfFrame();
    void Merge();
    void Resume(const std::shared_ptr<detail::Waiter>& waiter, bool cancelled);
    void PostResume(const std::shared_ptr<detail::Waiter>& waiter, bool cancelled);

    FrameLoop& loop_;
    int updateHook_ = 0;
    int endHook_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool earlyFrameRequested_ = false;
    std::deque<std::function<void()>> posted_;
    std::vector<std::shared_ptr<detail::Waiter>> incoming_;

    // Main-thread only.
    std::vector<std::shared_ptr<detail::Waiter>> mainWaits_;
    std::vector<std::shared_ptr<detail::Waiter>> frameWaits_;
    std::vector<std::shared_ptr<detail::Waiter>> delayWaits_;
    std::vector<std::shared_ptr<detail::Waiter>> untilWaits_;
    std::vector<std::shared_ptr<detail::Waiter>> endWaits_;
};

}  // namespace engine
