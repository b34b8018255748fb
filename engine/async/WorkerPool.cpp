/*
 * Feeds one mutex-guarded queue to a set of threads that each loop in Run until the pool stops.
 * Post adds a job and wakes one sleeper; the job then runs outside the lock, so it may itself call
 * Post. The destructor sets the stop flag and joins, and the threads leave only once the queue is
 * empty.
 */
#include "engine/async/WorkerPool.h"

#include "engine/base/FailureReport.h"

#include <algorithm>

namespace engine {
namespace {
WorkerPool* gWorkerPoolCurrent = nullptr;
thread_local const WorkerPool* tPool = nullptr;
}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
    if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency() - 1);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
    gWorkerPoolCurrent = this;
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
    if (gWorkerPoolCurrent == this) gWorkerPoolCurrent = nullptr;
}

WorkerPool* WorkerPool::Current() { return gWorkerPoolCurrent; }

void WorkerPool::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

bool WorkerPool::IsWorkerThread() const { return tPool == this; }

void WorkerPool::Run() {
    tPool = this;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Testing the queue rather than stopping_ lets jobs queued before shutdown still run
            // after the destructor has begun.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            work();
        } catch (...) {
            FailureReport::Unobserved("worker job", std::current_exception());
        }
    }
}

}  // namespace engine
