#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "bodytracking/pose/Executor.h"
#include "engine/base/Cancellation.h"

namespace Lumo {

// One background thread fed through a bounded blocking queue, so that work such as a GPU
// interpreter is created on, and always used from, the same thread. Producers on any thread
// block in Execute while the queue is full; actions run one at a time in queue order.
class DedicatedThreadExecutor : public Executor {
public:
    explicit DedicatedThreadExecutor(std::size_t boundedCapacity);
    ~DedicatedThreadExecutor() override;

    // Waits while the queue is full; starts the thread on first use. After Dispose the action
    // is dropped.
    void Execute(Action action) override;
    // Spins (yielding) until the action has run on the executor's thread; an exception of the
    // action is rethrown here. Called from the executor's own thread it runs inline; after
    // Dispose it throws std::logic_error rather than wait forever.
    void ExecuteSync(Action action) override;
    // Ends the thread without running what is still queued; joins it unless called from it.
    void Dispose();

private:
    void Run();

    std::thread thread;
    std::deque<Action> queue;
    std::size_t capacity;
    engine::CancellationSource cts;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    std::atomic<std::thread::id> workerId_{};
};

}  // namespace Lumo
