/*
 * Work is kept in a queue or, while a target is set, handed to that target. One mutex guards both,
 * and it is released before work or the target runs, so a callback may post again without
 * deadlock.
 */
#include "engine/content/DispatchQueue.h"

#include "engine/base/FailureReport.h"

namespace engine {

void DispatchQueue::Post(Work work) {
    Target target;
    {
        std::lock_guard lock(mutex_);
        if (!target_) {
            work_.push_back(std::move(work));
            return;
        }
        target = target_;
    }
    target(std::move(work));
}

size_t DispatchQueue::Drain() {
    std::deque<Work> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(work_);
    }
    for (auto& work : batch) {
        // One throwing callback is reported and the rest of the batch still runs; it counts in the
        // returned total too.
        try {
            work();
        } catch (...) {
            FailureReport::Unobserved("content callback", std::current_exception());
        }
    }
    return batch.size();
}

void DispatchQueue::SetTarget(Target target) {
    std::deque<Work> pending;
    {
        std::lock_guard lock(mutex_);
        target_ = std::move(target);
        if (target_) pending.swap(work_);
    }
    for (auto& work : pending) Post(std::move(work));
}

}  // namespace engine
