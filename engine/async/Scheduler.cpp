/*
 * Resumes suspended routines and runs posted work at fixed points of the frame loop. Suspend and
 * Post may be called from any thread and only fill queues guarded by the mutex; the update and
 * end-of-frame hooks, on the main thread, empty those queues and sort the waits into lists by
 * kind. A wait can be ended by its condition, by its token or by shutdown, and its done flag lets
 * just one of them resume the routine.
 */
#include "engine/async/Scheduler.h"

#include "engine/base/FailureReport.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"

#include <string>
#include <thread>

namespace engine {
namespace {
Scheduler* gSchedulerCurrent = nullptr;
}

Scheduler::Scheduler(FrameLoop& loop) : loop_(loop) {
    gSchedulerCurrent = this;
    updateHook_ = loop_.AddHook(FramePhase::Update, kUpdateOrder, "async.update", [this] { RunUpdate(); });
    endHook_ = loop_.AddHook(FramePhase::EndOfFrame, kEndOfFrameOrder, "async.endOfFrame", [this] { RunEndOfFrame(); });
}

Scheduler::~Scheduler() {
    // Runs while this is still the current scheduler, so a routine that waits again during its
    // cancellation finds it and is ended in a later round.
    Shutdown();
    loop_.RemoveHook(updateHook_);
    loop_.RemoveHook(endHook_);
    // A scheduler created later may have taken the slot, and it must not be cleared then.
    if (gSchedulerCurrent == this) gSchedulerCurrent = nullptr;
}

Scheduler* Scheduler::Current() { return gSchedulerCurrent; }

void Scheduler::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
}

void Scheduler::RequestEarlyFrame() {
    {
        std::lock_guard lock(mutex_);
        earlyFrameRequested_ = true;
    }
    wake_.notify_one();
}

// Returns true only when a request ended the pause before the deadline. With earliest at 5 ms and
// deadline at 16 ms, a request at 2 ms ends it at about 5 ms; with none it ends at 16 ms and
// returns false. The flag is cleared either way.
bool Scheduler::WaitForNextFrame(std::chrono::steady_clock::time_point earliest, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (earliest > deadline) earliest = deadline;
    // Before `earliest` only the deadline can end the pause; a request made meanwhile is kept.
    if (std::chrono::steady_clock::now() < earliest) {
        // Released for the sleep so that other threads can post work or request a frame meanwhile.
        lock.unlock();
        std::this_thread::sleep_until(earliest);
        lock.lock();
    }
    const bool early = wake_.wait_until(lock, deadline, [this] { return earlyFrameRequested_; });
    earlyFrameRequested_ = false;
    return early && std::chrono::steady_clock::now() < deadline;
}

// The result goes straight to the coroutine: true leaves it suspended, false lets it carry on at
// once.
bool Scheduler::Suspend(const std::shared_ptr<detail::Waiter>& waiter, const CancellationToken& token) {
    // Once the wait is registered, the routine may be resumed on another thread at any moment and
    // its awaiter (which holds `waiter`) freed: only this copy is used from then on.
    std::shared_ptr<detail::Waiter> own = waiter;
    if (token.CanBeCanceled()) {
        own->registering = true;
        // Held weakly so that a long-lived token does not keep finished waits alive.
        std::weak_ptr<detail::Waiter> weak = own;
        own->registration = token.Register([this, weak] {
            auto w = weak.lock();
            // A finished wait (resumed, or ended at shutdown) must not reach the scheduler, which
            // may be gone by the time a long-lived token fires.
            if (!w || w->done) return;
            // Cancelled before the routine finished suspending: it goes on by itself. Exactly one
            // of this callback and Suspend ends the registering phase.
            bool registering = true;
            if (w->registering.compare_exchange_strong(registering, false)) {
                w->cancelled = true;
                w->done = true;
                return;
            }
            if (MainThread::IsCurrent()) {
                Resume(w, true);
            } else {
                PostResume(w, true);
            }
        });
        bool registering = true;
        // The callback won and has already marked the wait cancelled and done. It is never queued,
        // and await_resume throws.
        if (!own->registering.compare_exchange_strong(registering, false)) return false;
    }
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(own));
    return true;
}

void Scheduler::Resume(const std::shared_ptr<detail::Waiter>& waiter, bool cancelled) {
    // The exchange lets one caller through, since resuming a coroutine handle twice is undefined
    // behaviour. The cancelled flag is set before the resume because await_resume reads it.
    if (waiter->done.exchange(true)) return;
    waiter->cancelled = cancelled;
    waiter->handle.resume();
}

void Scheduler::PostResume(const std::shared_ptr<detail::Waiter>& waiter, bool cancelled) {
    Post([this, waiter, cancelled] { Resume(waiter, cancelled); });
}

// Swaps the queue out under the lock and sorts it without the lock. Both delay kinds share a list,
// which keeps their registration order.
void Scheduler::Merge() {
    std::vector<std::shared_ptr<detail::Waiter>> incoming;
    {
        std::lock_guard lock(mutex_);
        incoming.swap(incoming_);
    }
    for (auto& waiter : incoming) {
        switch (waiter->kind) {
            case detail::Waiter::Kind::MainThread: mainWaits_.push_back(std::move(waiter)); break;
            case detail::Waiter::Kind::Frame: frameWaits_.push_back(std::move(waiter)); break;
            case detail::Waiter::Kind::ScaledDelay:
            case detail::Waiter::Kind::UnscaledDelay: delayWaits_.push_back(std::move(waiter)); break;
            case detail::Waiter::Kind::Until: untilWaits_.push_back(std::move(waiter)); break;
            case detail::Waiter::Kind::EndOfFrame: endWaits_.push_back(std::move(waiter)); break;
        }
    }
}

namespace {
// Resumes the waiters `ready` selects, in registration order, and drops finished ones.
template <class Ready, class ResumeFn>
void Pass(std::vector<std::shared_ptr<detail::Waiter>>& list, Ready ready, ResumeFn resume) {
    std::vector<std::shared_ptr<detail::Waiter>> current;
    current.swap(list);
    for (auto& waiter : current) {
        // A routine resumed earlier in this same pass may have cancelled this wait.
        if (waiter->done) continue;
        if (ready(*waiter)) {
            resume(waiter);
        } else {
            list.push_back(std::move(waiter));
        }
    }
}
}  // namespace

void Scheduler::RunUpdate() {
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
    }
    // Waits begun from here on stay in the incoming queue until the next Merge, so a routine that
    // waits again in a loop cannot spin within one update.
    Merge();
    for (auto& work : posted) {
        // One failing item is reported and the rest still run.
        try {
            work();
        } catch (...) {
            FailureReport::Unobserved("main-thread work", std::current_exception());
        }
    }
    auto resume = [this](const std::shared_ptr<detail::Waiter>& waiter) { Resume(waiter, false); };
    const TimeState& time = loop_.state();
    Pass(mainWaits_, [](const detail::Waiter&) { return true; }, resume);
    // A wait for 3 frames begun in frame 10 stores 13 and is resumed in the update of frame 13.
    Pass(frameWaits_, [&](const detail::Waiter& w) { return time.frameCount >= w.frame; }, resume);
    Pass(delayWaits_, [&](const detail::Waiter& w) {
        double now = w.kind == detail::Waiter::Kind::ScaledDelay ? time.time : time.unscaledTime;
        return now >= w.due;
    }, resume);
    Pass(untilWaits_, [](detail::Waiter& w) {
        try {
            return w.predicate();
        } catch (...) {
            // A throw counts as ready, and await_resume rethrows the stored error inside the
            // routine.
            w.error = std::current_exception();
            return true;
        }
    }, resume);
}

void Scheduler::RunEndOfFrame() {
    // Picks up waits begun during this frame's update, so they still end in this frame.
    Merge();
    Pass(endWaits_, [](const detail::Waiter&) { return true; },
         [this](const std::shared_ptr<detail::Waiter>& waiter) { Resume(waiter, false); });
}

void Scheduler::Shutdown() {
    size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        dropped = posted_.size();
        posted_.clear();
    }
    if (dropped > 0) LogDebug("Scheduler: dropped " + std::to_string(dropped) + " posted work item(s) at shutdown");
    // A cancelled routine may catch the exception and wait again, so the lists are emptied in
    // rounds. The limit stops a routine that does so forever.
    for (int round = 0; round < 100; ++round) {
        Merge();
        std::vector<std::shared_ptr<detail::Waiter>> all;
        for (auto* list : {&mainWaits_, &frameWaits_, &delayWaits_, &untilWaits_, &endWaits_}) {
            for (auto& waiter : *list) all.push_back(std::move(waiter));
            list->clear();
        }
        if (all.empty()) break;
        for (auto& waiter : all) Resume(waiter, true);
        {
            std::lock_guard lock(mutex_);
            posted_.clear();
        }
    }
}

// Main thread only (the per-kind lists are not guarded).
size_t Scheduler::PendingWaits() const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const auto* list : {&incoming_, &mainWaits_, &frameWaits_, &delayWaits_, &untilWaits_, &endWaits_}) {
        // Cancelled waits stay listed until the next pass drops them, so finished ones are not
        // counted.
        for (const auto& waiter : *list) count += waiter->done ? 0 : 1;
    }
    return count;
}

}  // namespace engine
