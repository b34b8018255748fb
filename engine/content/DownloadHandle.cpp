/*
 * A worker reports bytes and the end of a download into a shared state, and the handle copies read
 * that state under its mutex. Callbacks are posted to the dispatch queue; the posted work takes
 * what it needs under the mutex and calls back after unlocking, so a callback can use the handle
 * again. Finish has to queue the last progress before the completion, since the queue keeps
 * posting order.
 */
#include "engine/content/DownloadHandle.h"

#include "engine/content/ContentException.h"

namespace engine {
namespace detail {
namespace {

void QueueProgress(const std::shared_ptr<DownloadState>& state) {
    auto queue = state->queue.lock();
    if (!queue) return;
    queue->Post([state] {
        std::vector<std::function<void(const DownloadStatus&)>> callbacks;
        DownloadStatus status;
        {
            std::lock_guard lock(state->mutex);
            // Cleared under the same lock that copies the status, so bytes added later queue a new
            // delivery. Three adds of 10 from zero before a drain give one delivery that reports
            // 30.
            state->progressQueued = false;
            if (state->released) return;
            callbacks = state->progressCallbacks;
            status = state->download;
        }
        for (auto& callback : callbacks) callback(status);
    });
}

void QueueCompleted(const std::shared_ptr<DownloadState>& state) {
    auto queue = state->queue.lock();
    if (!queue) return;
    queue->Post([state] {
        std::vector<std::function<void(const DownloadHandle&)>> callbacks;
        {
            std::lock_guard lock(state->mutex);
            if (state->released) return;
            // Swapping empties the list, so a callback runs once even when two completions are
            // queued, as when OnCompleted is called after the end but before the drain; the second
            // finds nothing.
            callbacks.swap(state->completedCallbacks);
        }
        DownloadHandle handle(state);
        for (auto& callback : callbacks) callback(handle);
    });
}

}  // namespace

void DownloadState::AddDownloaded(int64_t bytes) {
    bool queue = false;
    {
        std::lock_guard lock(mutex);
        download.DownloadedBytes += bytes;
        queue = !progressQueued;
        if (queue) progressQueued = true;
    }
    // The worker holds a shared_ptr to this state for the whole download.
    if (queue) QueueProgress(shared_from_this());
}

void DownloadState::Finish(std::exception_ptr failure) {
    bool progress = false;
    {
        std::lock_guard lock(mutex);
        download.IsDone = true;
        error = failure;
        status = failure ? OperationStatus::Failed : OperationStatus::Succeeded;
        // A delivery that is still pending reads the status when it runs, so it will carry IsDone
        // and no second one is needed.
        progress = !progressQueued;
        if (progress) progressQueued = true;
    }
    // Queued before waiters wake, so a drain right after WaitForCompletion sees the completion.
    auto self = shared_from_this();
    if (progress) QueueProgress(self);
    QueueCompleted(self);
    done.notify_all();
}

}  // namespace detail

bool DownloadHandle::IsValid() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->released;
}

const std::string& DownloadHandle::Key() const {
    static const std::string none;
    return state_ ? state_->key : none;
}

OperationStatus DownloadHandle::Status() const {
    if (!state_) return OperationStatus::None;
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

bool DownloadHandle::IsDone() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->download.IsDone;
}

DownloadStatus DownloadHandle::GetDownloadStatus() const {
    if (!state_) return {};
    std::lock_guard lock(state_->mutex);
    return state_->download;
}

float DownloadHandle::PercentComplete() const {
    if (!state_) return 0.0f;
    std::lock_guard lock(state_->mutex);
    // Done gives 1 after a failure too: a download that fails at 40 of 100 bytes goes from 0.4 to
    // 1.
    return state_->download.IsDone ? 1.0f : state_->download.Percent();
}

std::exception_ptr DownloadHandle::OperationException() const {
    if (!state_) return nullptr;
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

std::exception_ptr DownloadHandle::InnermostException() const { return ContentException::Innermost(OperationException()); }

void DownloadHandle::WaitForCompletion() const {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    state_->done.wait(lock, [this] { return state_->download.IsDone; });
}

void DownloadHandle::OnProgress(std::function<void(const DownloadStatus&)> callback) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (!state_->released) state_->progressCallbacks.push_back(std::move(callback));
}

void DownloadHandle::OnCompleted(std::function<void(const DownloadHandle&)> callback) {
    if (!state_) return;
    bool alreadyDone = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->released) return;
        state_->completedCallbacks.push_back(std::move(callback));
        // Read under the lock that guards the push: either Finish comes later and its completion
        // finds the callback, or the download is already done and this call queues a delivery
        // itself.
        alreadyDone = state_->download.IsDone;
    }
    if (alreadyDone) detail::QueueCompleted(state_);
}

Task<OperationStatus> DownloadHandle::WhenDone() {
    if (!state_) return Task<OperationStatus>::FromResult(OperationStatus::None);
    CompletionSource<OperationStatus> done;
    OnCompleted([done](const DownloadHandle& handle) mutable { done.SetResult(handle.Status()); });
    return done.GetTask();
}

void DownloadHandle::Release() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    // The flag is in the shared state, so it invalidates the other copies as well, and deliveries
    // already queued see it and return.
    state_->released = true;
    state_->progressCallbacks.clear();
    state_->completedCallbacks.clear();
}

}  // namespace engine
