#include "engine/content/AssetHandle.h"

namespace engine {
namespace detail {
namespace {

void AssetHandleRunCompleted(const std::shared_ptr<AssetState>& state) {
    std::vector<std::function<void(const AssetHandle&)>> callbacks;
    {
        std::lock_guard lock(state->mutex);
        if (state->released) return;
        callbacks.swap(state->completedCallbacks);
    }
    AssetHandle handle(state);
    for (auto& callback : callbacks) callback(handle);
}

}  // namespace

void AssetState::Finish(std::any value, std::exception_ptr failure) {
    {
        std::lock_guard lock(mutex);
        if (status != OperationStatus::None) return;
        error = failure;
        status = failure ? OperationStatus::Failed : OperationStatus::Succeeded;
        if (!failure && !released) result = std::move(value);
    }
    AssetHandleRunCompleted(shared_from_this());
}

}  // namespace detail

bool AssetHandle::IsValid() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->released;
}

const std::string& AssetHandle::Key() const {
    static const std::string none;
    return state_ ? state_->key : none;
}

OperationStatus AssetHandle::Status() const {
    if (!state_) return OperationStatus::None;
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

std::any AssetHandle::Result() const {
    if (!state_) return {};
    std::lock_guard lock(state_->mutex);
    return state_->result;
}

std::exception_ptr AssetHandle::OperationException() const {
    if (!state_) return nullptr;
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

void AssetHandle::OnCompleted(std::function<void(const AssetHandle&)> callback) {
    if (!state_) return;
    bool alreadyDone = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->released) return;
        state_->completedCallbacks.push_back(std::move(callback));
        alreadyDone = state_->status != OperationStatus::None;
    }
    if (alreadyDone) {
        auto state = state_;
        if (auto queue = state_->queue.lock()) queue->Post([state] { detail::AssetHandleRunCompleted(state); });
    }
}

Task<OperationStatus> AssetHandle::WhenDone() {
    if (!state_) return Task<OperationStatus>::FromResult(OperationStatus::None);
    CompletionSource<OperationStatus> done;
    OnCompleted([done](const AssetHandle& handle) mutable { done.SetResult(handle.Status()); });
    return done.GetTask();
}

void AssetHandle::Release() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->result.reset();
    state_->completedCallbacks.clear();
}

}  // namespace engine
