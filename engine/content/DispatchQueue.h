#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// Where content callbacks run: work posted from any thread runs on the thread that calls Drain
// (the main thread, once per frame), in posting order. With a forward target set, posted work is
// handed to it instead (an engine scheduler that runs it on the main thread). Thread-safe.
class DispatchQueue {
public:
    using Work = std::function<void()>;
    using Target = std::function<void(Work)>;

    void Post(Work work);
    // Runs the work posted before this call; work posted meanwhile waits for the next Drain.
    // Returns how many ran.
    size_t Drain();
    void SetTarget(Target target);

private:
    std::mutex mutex_;
    std::deque<Work> work_;
    Target target_;
};

}  // namespace engine
