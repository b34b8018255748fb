/*
 * Feeds a single worker thread from a bounded queue. Execute pushes under the mutex and Run pops
 * under it, while one condition variable signals free space, new work and cancellation alike,
 * hence notify_all. ExecuteSync is built on Execute and waits on a completion flag of its own.
 */
#include "bodytracking/pose/DedicatedThreadExecutor.h"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/base/Log.h"

namespace Lumo {

DedicatedThreadExecutor::DedicatedThreadExecutor(std::size_t boundedCapacity)
    : capacity(boundedCapacity == 0 ? 1 : boundedCapacity) {}

DedicatedThreadExecutor::~DedicatedThreadExecutor() {
    Dispose();
}

void DedicatedThreadExecutor::Execute(Action action) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue.size() < capacity || cts.IsCancellationRequested(); });
    if (cts.IsCancellationRequested()) return;
    queue.push_back(std::move(action));
    // Checked under the mutex, so two first callers cannot both start a thread.
    if (!started_) {
        started_ = true;
        thread = std::thread([this] { Run(); });
    }
    changed_.notify_all();
}

void DedicatedThreadExecutor::ExecuteSync(Action action) {
    // Waiting here for the worker would deadlock when the caller is the worker itself.
    if (std::this_thread::get_id() == workerId_.load()) {
        action();
        return;
    }
    if (cts.IsCancellationRequested()) throw std::logic_error("DedicatedThreadExecutor is disposed");
    struct Completion {
        std::atomic<bool> done{false};
        std::exception_ptr error;
    };
    // Shared ownership keeps the record valid for the action even if this caller has already left
    // by throwing on disposal.
    auto completion = std::make_shared<Completion>();
    Execute([completion, action = std::move(action)] {
        try {
            action();
        } catch (...) {
            completion->error = std::current_exception();
        }
        // The release store comes after error is written, so the acquire load that sees done also
        // sees the exception.
        completion->done.store(true, std::memory_order_release);
    });
    for (int spins = 0; !completion->done.load(std::memory_order_acquire); ++spins) {
        if (cts.IsCancellationRequested()) throw std::logic_error("DedicatedThreadExecutor was disposed while waiting");
        if (spins < 64) continue;
        std::this_thread::yield();
    }
    if (completion->error) std::rethrow_exception(completion->error);
}

void DedicatedThreadExecutor::Dispose() {
    {
        std::lock_guard lock(mutex_);
        if (!cts.IsCancellationRequested()) cts.Cancel();
        queue.clear();
        changed_.notify_all();
    }
    if (thread.joinable()) {
        // A thread cannot join itself.
        if (std::this_thread::get_id() == workerId_.load()) thread.detach();
        else thread.join();
    }
}

void DedicatedThreadExecutor::Run() {
    workerId_.store(std::this_thread::get_id());
    for (;;) {
        Action action;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue.empty() || cts.IsCancellationRequested(); });
            if (cts.IsCancellationRequested()) return;
            action = std::move(queue.front());
            queue.pop_front();
            changed_.notify_all();
        }
        // An exception leaving a thread's function would end the process.
        try {
            action();
        } catch (const std::exception& e) {
            engine::LogError(std::string("DedicatedThreadExecutor: action failed: ") + e.what());
        } catch (...) {
            engine::LogError("DedicatedThreadExecutor: action failed");
        }
    }
}

}  // namespace Lumo
