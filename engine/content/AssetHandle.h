#pragma once

#include "engine/async/Task.h"
#include "engine/content/DispatchQueue.h"
#include "engine/content/DownloadStatus.h"

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AssetHandle;

namespace detail {

struct AssetState : std::enable_shared_from_this<AssetState> {
    std::string key;
    // Weak: the content system owns its queue, and queued work holds states.
    std::weak_ptr<DispatchQueue> queue;

    mutable std::mutex mutex;
    OperationStatus status = OperationStatus::None;
    std::any result;
    std::exception_ptr error;
    bool released = false;
    std::vector<std::function<void(const AssetHandle&)>> completedCallbacks;

    // On the dispatch thread, once.
    void Finish(std::any value, std::exception_ptr failure);
};

}  // namespace detail

// A load of one asset by key. Copies share one load. The result is set on the dispatch (main) thread
// before the completion callbacks run. After Release the handle is invalid and its result dropped.
class AssetHandle {
public:
    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<detail::AssetState> state) : state_(std::move(state)) {}

    bool IsValid() const;
    const std::string& Key() const;
    OperationStatus Status() const;
    bool IsDone() const { return Status() != OperationStatus::None; }
    // The loaded asset (what the asset loader of the entry's type made); empty unless Succeeded.
    std::any Result() const;
    // The result as a T, or null when it is not one. Valid while the handle is not released.
    template <class T>
    const T* GetResult() const {
        if (!state_) return nullptr;
        std::lock_guard lock(state_->mutex);
        return std::any_cast<T>(&state_->result);
    }
    std::exception_ptr OperationException() const;

    // Once, on the dispatch thread, after the load ended; at the next dispatch when it already has.
    void OnCompleted(std::function<void(const AssetHandle&)> callback);
    // Completes with the final status on the dispatch thread (never for a released handle); never
    // faults.
    Task<OperationStatus> WhenDone();
    void Release();

    bool operator==(const AssetHandle& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<detail::AssetState> state_;
};

}  // namespace engine
