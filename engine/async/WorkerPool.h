#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The one pool of worker threads. Work runs in posting order per thread, in parallel across
// threads; a throwing work item is reported to FailureReport. Destruction runs what is queued,
// then joins.
class WorkerPool {
public:
    // 0 threads: one fewer than the hardware threads, at least 2.
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    static WorkerPool* Current();

    void Post(std::function<void()> work);
    size_t threadCount() const { return threads_.size(); }
    // True on one of this pool's threads.
    bool IsWorkerThread() const;

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
