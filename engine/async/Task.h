#pragma once

#include "engine/base/Cancellation.h"
#include "engine/base/FailureReport.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class T = void>
class Task;

namespace detail {

template <class T>
struct TaskResult {
    std::optional<T> value;
    void Set(T v) { value.emplace(std::move(v)); }
    T Get() const { return *value; }
};
template <>
struct TaskResult<void> {
    void Get() const {}
};

// Shared by a running coroutine (or a completion source) and every Task handle to it.
template <class T>
struct TaskState {
    std::mutex mutex;
    bool completed = false;
    TaskResult<T> result;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> continuations;
    bool observed = false;   // awaited, or failure handed to FailureReport by Forget
    bool forgotten = false;
    bool claimed = false;    // a completion source has set the outcome
    bool external = false;   // completed by a completion source, which may hand out tasks later
    std::string where;

    bool TryClaim() {
        std::lock_guard lock(mutex);
        if (claimed || completed) return false;
        claimed = true;
        return true;
    }
    int handles = 0;         // live Task objects

    // Resumes every awaiter on this thread. A failure nobody can observe any more is reported.
    void Finish() {
        std::vector<std::coroutine_handle<>> resume;
        bool report = false;
        {
            std::lock_guard lock(mutex);
            completed = true;
            resume.swap(continuations);
            report = error && resume.empty() && (forgotten || (handles == 0 && !external)) && !observed;
            if (report) observed = true;
        }
        if (report) FailureReport::Unobserved(where.empty() ? "task" : where, error);
        for (auto handle : resume) handle.resume();
    }

    // False when already completed (the caller goes on at once).
    bool AddContinuation(std::coroutine_handle<> handle) {
        std::lock_guard lock(mutex);
        observed = true;
        if (completed) return false;
        continuations.push_back(handle);
        return true;
    }

    void ReleaseHandle() {
        bool report = false;
        {
            std::lock_guard lock(mutex);
            --handles;
            report = handles == 0 && completed && error && !observed;
            if (report) observed = true;
        }
        if (report) FailureReport::Unobserved(where.empty() ? "task" : where, error);
    }
};

template <class T>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> handle) noexcept {
            std::shared_ptr<TaskState<T>> keep = handle.promise().state;
            handle.destroy();
            keep->Finish();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept { state->error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase<T> {
    Task<T> get_return_object();
    template <class U>
    void return_value(U&& value) {
        this->state->result.Set(std::forward<U>(value));
    }
};

template <>
struct Promise<void> : PromiseBase<void> {
    Task<void> get_return_object();
    void return_void() noexcept {}
};

}  // namespace detail

// An awaitable routine on the frame loop. Starts running inside the call that creates it and
// goes on until its first wait, so every step before that wait happens synchronously.
// Handles are shared: several routines may await one task, and each gets its result (or its
// exception). A continuation runs on the thread that completed the task; routines switch back
// to the main thread explicitly (SwitchToMainThread).
// A failure that nobody awaits is reported to FailureReport when the last handle goes away
// without an await, or at once when the task was Forget()-ed. Cancellation is never reported.
template <class T>
class Task {
public:
    using promise_type = detail::Promise<T>;
    using value_type = T;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) { Acquire(); }
    Task(const Task& other) : state_(other.state_) { Acquire(); }
    Task(Task&& other) noexcept : state_(std::move(other.state_)) {}
    Task& operator=(Task other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Task() {
        if (state_) state_->ReleaseHandle();
    }

    bool IsValid() const { return state_ != nullptr; }
    bool IsCompleted() const { return Read([](auto& s) { return s.completed; }); }
    bool IsFaulted() const { return Read([](auto& s) { return s.completed && s.error != nullptr; }); }
    bool IsCanceled() const {
        return Read([](auto& s) {
            if (!s.completed || !s.error) return false;
            try {
                std::rethrow_exception(s.error);
            } catch (const OperationCanceledException&) {
                return true;
            } catch (...) {
                return false;
            }
        });
    }
    // Not yet completed (a job still in flight).
    bool IsPending() const { return state_ && !IsCompleted(); }

    // Runs on without an awaiter; a failure is reported with `where` as its context.
    void Forget(std::string where = "task") {
        if (!state_) return;
        bool report = false;
        std::exception_ptr error;
        {
            std::lock_guard lock(state_->mutex);
            state_->forgotten = true;
            state_->where = std::move(where);
            if (state_->completed && state_->error && !state_->observed) {
                state_->observed = true;
                report = true;
                error = state_->error;
            }
        }
        if (report) FailureReport::Unobserved(state_->where, error);
    }

    // The result of a completed task; rethrows its failure. Only valid when IsCompleted().
    T Result() const {
        std::lock_guard lock(state_->mutex);
        state_->observed = true;
        if (state_->error) std::rethrow_exception(state_->error);
        return state_->result.Get();
    }

    auto operator co_await() const noexcept {
        struct Awaiter {
            std::shared_ptr<detail::TaskState<T>> state;
            bool await_ready() const noexcept {
                std::lock_guard lock(state->mutex);
                return state->completed;
            }
            bool await_suspend(std::coroutine_handle<> handle) { return state->AddContinuation(handle); }
            T await_resume() {
                std::lock_guard lock(state->mutex);
                state->observed = true;
                if (state->error) std::rethrow_exception(state->error);
                return state->result.Get();
            }
        };
        return Awaiter{state_};
    }

    // A task that has already finished.
    static Task FromResult()
        requires std::is_void_v<T>
    {
        auto state = std::make_shared<detail::TaskState<void>>();
        state->completed = true;
        return Task(state);
    }
    template <class U = T>
    static Task FromResult(U value)
        requires(!std::is_void_v<T>)
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->result.Set(std::move(value));
        state->completed = true;
        return Task(state);
    }
    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->error = error;
        state->completed = true;
        return Task(state);
    }

private:
    void Acquire() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        ++state_->handles;
    }
    template <class F>
    bool Read(F f) const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return f(*state_);
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
    return Task<T>(this->state);
}
inline Task<void> Promise<void>::get_return_object() { return Task<void>(this->state); }
}  // namespace detail

// A task completed from outside a coroutine: by a callback, an event, another thread.
// The first Set* wins; later ones return false.
template <class T = void>
class CompletionSource {
public:
    CompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) { state_->external = true; }

    Task<T> GetTask() const { return Task<T>(state_); }

    template <class U = T>
    bool SetResult(U value)
        requires(!std::is_void_v<T>)
    {
        if (!state_->TryClaim()) return false;
        {
            std::lock_guard lock(state_->mutex);
            state_->result.Set(std::move(value));
        }
        state_->Finish();
        return true;
    }
    bool SetResult()
        requires std::is_void_v<T>
    {
        if (!state_->TryClaim()) return false;
        state_->Finish();
        return true;
    }
    bool SetException(std::exception_ptr error) {
        if (!state_->TryClaim()) return false;
        {
            std::lock_guard lock(state_->mutex);
            state_->error = error;
        }
        state_->Finish();
        return true;
    }
    bool SetCanceled() { return SetException(std::make_exception_ptr(OperationCanceledException())); }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

// Awaits every task; completes when all have, then rethrows the first failure (in list order).
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks)
    requires(!std::is_void_v<T>)
{
    std::vector<T> results;
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            results.push_back(co_await task);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    co_return results;
}

inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

// Awaits `task` and answers whether it was cancelled, instead of throwing the cancellation.
// Other failures still propagate.
inline Task<bool> SuppressCancellationThrow(Task<void> task) {
    try {
        co_await task;
    } catch (const OperationCanceledException&) {
        co_return true;
    }
    co_return false;
}

}  // namespace engine
