#pragma once

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/WorkerPool.h"
#include "engine/base/MainThread.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

// Awaitables of the frame loop. Each takes an optional cancellation token: a cancelled wait
// throws OperationCanceledException into the routine. All waits but SwitchToThreadPool resume on
// the main thread; see Scheduler for the phase each resumes in.
namespace engine {

namespace detail {

inline Scheduler& RequireScheduler() {
    Scheduler* scheduler = Scheduler::Current();
    if (!scheduler) throw std::logic_error("no frame-loop scheduler is running");
    return *scheduler;
}

struct WaitAwaiter {
    std::shared_ptr<Waiter> waiter;
    CancellationToken token;

    bool await_ready() const { return token.IsCancellationRequested(); }
    bool await_suspend(std::coroutine_handle<> handle) {
        waiter->handle = handle;
        return RequireScheduler().Suspend(waiter, token);
    }
    void await_resume() const {
        if (token.IsCancellationRequested() || waiter->cancelled) throw OperationCanceledException();
        if (waiter->error) std::rethrow_exception(waiter->error);
    }
};

inline WaitAwaiter MakeWait(Waiter::Kind kind, CancellationToken token) {
    auto waiter = std::make_shared<Waiter>();
    waiter->kind = kind;
    return WaitAwaiter{std::move(waiter), std::move(token)};
}

}  // namespace detail

// Resumes in the update of the next frame.
inline detail::WaitAwaiter NextFrame(CancellationToken token = {}) {
    auto wait = detail::MakeWait(detail::Waiter::Kind::Frame, std::move(token));
    wait.waiter->frame = detail::RequireScheduler().loop().state().frameCount + 1;
    return wait;
}

// Resumes in the update `frames` frames later (at least the next frame).
inline detail::WaitAwaiter DelayFrames(int frames, CancellationToken token = {}) {
    auto wait = detail::MakeWait(detail::Waiter::Kind::Frame, std::move(token));
    wait.waiter->frame = detail::RequireScheduler().loop().state().frameCount + (frames < 1 ? 1 : frames);
    return wait;
}

// Resumes in the first update at which scaled game time has advanced by `seconds`.
// At a time scale of 0 it never completes.
inline detail::WaitAwaiter Delay(double seconds, CancellationToken token = {}) {
    auto wait = detail::MakeWait(detail::Waiter::Kind::ScaledDelay, std::move(token));
    wait.waiter->due = detail::RequireScheduler().loop().state().time + seconds;
    return wait;
}

// As Delay, in unscaled time: the time scale does not affect it; a stopped frame loop does.
inline detail::WaitAwaiter DelayUnscaled(double seconds, CancellationToken token = {}) {
    auto wait = detail::MakeWait(detail::Waiter::Kind::UnscaledDelay, std::move(token));
    wait.waiter->due = detail::RequireScheduler().loop().state().unscaledTime + seconds;
    return wait;
}

// Resumes in the first update (after this one) in which `predicate` holds. May be awaited on any
// thread; the predicate is always evaluated on the main thread, and the routine resumes there.
// A throwing predicate ends the wait with its exception.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token = {}) {
    auto wait = detail::MakeWait(detail::Waiter::Kind::Until, std::move(token));
    wait.waiter->predicate = std::move(predicate);
    return wait;
}

inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate, CancellationToken token = {}) {
    return WaitUntil([predicate = std::move(predicate)] { return !predicate(); }, std::move(token));
}

// Resumes at the end of this frame, after rendering.
inline detail::WaitAwaiter WaitForEndOfFrame(CancellationToken token = {}) {
    return detail::MakeWait(detail::Waiter::Kind::EndOfFrame, std::move(token));
}

// Goes on at once when already on the main thread, otherwise in the next update.
inline auto SwitchToMainThread(CancellationToken token = {}) {
    struct Awaiter : detail::WaitAwaiter {
        bool await_ready() const { return MainThread::IsCurrent() || token.IsCancellationRequested(); }
    };
    return Awaiter{detail::MakeWait(detail::Waiter::Kind::MainThread, std::move(token))};
}

// Goes on on a worker of the pool.
inline auto SwitchToThreadPool() {
    struct Awaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const {
            WorkerPool* pool = WorkerPool::Current();
            if (!pool) throw std::logic_error("no worker pool is running");
            pool->Post([handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };
    return Awaiter{};
}

// Runs `work` on a worker and returns to the main thread with its result.
template <class F, class R = std::invoke_result_t<F>>
Task<R> RunOnThreadPool(F work, CancellationToken token = {}) {
    co_await SwitchToThreadPool();
    if constexpr (std::is_void_v<R>) {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        co_await SwitchToMainThread(token);
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<R> result;
        std::exception_ptr error;
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        co_await SwitchToMainThread(token);
        if (error) std::rethrow_exception(error);
        co_return std::move(*result);
    }
}

}  // namespace engine
