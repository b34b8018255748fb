#pragma once

#include "engine/async/Task.h"
#include "engine/content/DispatchQueue.h"
#include "engine/content/DownloadStatus.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class DownloadHandle;

namespace detail {

// Shared by the handle copies and the worker that runs the download.
struct DownloadState : std::enable_shared_from_this<DownloadState> {
    std::string key;
    // Weak: the content system owns its queue, and queued work holds states.
    std::weak_ptr<DispatchQueue> queue;

    mutable std::mutex mutex;
    std::condition_variable done;
    OperationStatus status = OperationStatus::None;
    DownloadStatus download;
    std::exception_ptr error;
    bool released = false;
    // Whether a progress delivery is already queued; progress is coalesced to one pending delivery.
    bool progressQueued = false;
    std::vector<std::function<void(const DownloadStatus&)>> progressCallbacks;
    std::vector<std::function<void(const DownloadHandle&)>> completedCallbacks;

    // Worker side.
    void AddDownloaded(int64_t bytes);
    void Finish(std::exception_ptr failure);
};

}  // namespace detail

// A dependency download of the content system. Copies share one download. Getters are safe on any
// thread; callbacks run where the content system dispatches (the main thread).
//
// A handle from a default constructor, or after Release, is invalid: getters then give the state
// at release time and callbacks are no longer called. Releasing does not stop the download.
class DownloadHandle {
public:
    DownloadHandle() = default;
    explicit DownloadHandle(std::shared_ptr<detail::DownloadState> state) : state_(std::move(state)) {}

    bool IsValid() const;
    const std::string& Key() const;
    OperationStatus Status() const;
    bool IsDone() const;
    DownloadStatus GetDownloadStatus() const;
    // 0 to 1; the download fraction, 1 once done.
    float PercentComplete() const;
    // The failure, outermost error first (names the key); none unless Failed.
    std::exception_ptr OperationException() const;
    // The innermost cause of the failure (an HTTP status, a transfer or file error).
    std::exception_ptr InnermostException() const;

    // Blocks the calling thread until the download has ended. Callbacks are not run by it.
    void WaitForCompletion() const;

    // Progress, on the dispatch thread: coalesced (at most one pending), the last one carries IsDone
    // and comes before the completion. Register right after starting to see every change.
    void OnProgress(std::function<void(const DownloadStatus&)> callback);
    // Once, on the dispatch thread, after the download ended; at the next dispatch when it already
    // has. The callback may start other content operations.
    void OnCompleted(std::function<void(const DownloadHandle&)> callback);

    // Completes with the final status on the dispatch thread, through OnCompleted (so never for a
    // released handle). Never faults: the failure stays on the handle.
    Task<OperationStatus> WhenDone();

    void Release();

    bool operator==(const DownloadHandle& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<detail::DownloadState> state_;
};

}  // namespace engine
