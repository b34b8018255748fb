/*
 * Loads a scene in two stages, first the download and then the scene manager's operation, and
 * settles one shared status for both. Start moves from the first stage to the second and does its
 * work once; WaitForCompletion reaches it after blocking on the download. Finish records the first
 * outcome, ignores later ones and posts the callbacks to the queue. The state has no lock, so all
 * of this, posted work included, has to stay on the main thread.
 */
#include "engine/content/SceneLoadHandle.h"

#include "engine/content/ContentException.h"
#include "engine/core/SceneManager.h"

#include <algorithm>

namespace engine {
namespace detail {
namespace {

void SceneLoadHandleRunCompleted(const std::shared_ptr<SceneLoadState>& state) {
    if (state->released) return;
    std::vector<std::function<void(const SceneLoadHandle&)>> callbacks;
    callbacks.swap(state->completedCallbacks);
    SceneLoadHandle handle(state);
    for (auto& callback : callbacks) callback(handle);
}

void PostCompleted(const std::shared_ptr<SceneLoadState>& state) {
    if (auto queue = state->queue.lock()) queue->Post([state] { SceneLoadHandleRunCompleted(state); });
}

// Rethrows the cause so that throw_with_nested can capture it as the current exception. The result
// names the key on the outside and keeps the cause inside; the cause must not be null.
std::exception_ptr SceneError(const std::string& key, std::exception_ptr cause) {
    try {
        std::rethrow_exception(cause);
    } catch (...) {
        try {
            std::throw_with_nested(ContentException("cannot load scene '" + key + "'"));
        } catch (...) {
            return std::current_exception();
        }
    }
}

// Takes the shared_ptr by value, so the state lives in the coroutine until the operation ends,
// even if every handle is dropped. A load error is caught here and ends up in the state instead of
// faulting this task.
Task<void> TrackLoad(std::shared_ptr<SceneLoadState> state) {
    std::exception_ptr failure;
    try {
        co_await state->operation.completion();
    } catch (...) {
        failure = SceneError(state->key, std::current_exception());
    }
    state->Finish(failure);
}

}  // namespace

void SceneLoadState::Start() {
    if (started || status != OperationStatus::None) return;
    started = true;
    // The download must have ended before this point: Finish takes a null exception as success,
    // and a download still running has none.
    if (download.Status() != OperationStatus::Succeeded) {
        Finish(download.OperationException());
        return;
    }
    SceneManager* manager = SceneManager::Current();
    if (!manager) {
        Finish(SceneError(key, std::make_exception_ptr(ContentException("no scene manager is running"))));
        return;
    }
    if (!SceneManager::IsRegistered(sceneName)) {
        // Checked here: the scene manager reports its own failed operation as unobserved.
        Finish(SceneError(key, std::make_exception_ptr(
                                   ContentException("scene '" + sceneName + "' is not registered"))));
        return;
    }
    operation = manager->LoadSceneAsync(sceneName, mode, activateOnLoad);
    // A held-back load counts as succeeded while its operation still waits; the scene comes later
    // through ActivateAsync. An operation that has already ended goes to TrackLoad instead, which
    // picks up its error if there is one.
    if (!activateOnLoad && !operation.isDone()) {
        Finish(nullptr);
        return;
    }
    TrackLoad(shared_from_this()).Forget("scene load of '" + key + "'");
}

void SceneLoadState::Finish(std::exception_ptr failure) {
    if (status != OperationStatus::None) return;
    status = failure ? OperationStatus::Failed : OperationStatus::Succeeded;
    error = failure;
    PostCompleted(shared_from_this());
}

}  // namespace detail

const std::string& SceneLoadHandle::Key() const {
    static const std::string none;
    return state_ ? state_->key : none;
}

float SceneLoadHandle::PercentComplete() const {
    if (!state_) return 0.0f;
    // The download fills the first 0.9, so half of it gives 0.45. Once started, the maximum keeps
    // the value from falling back when the operation reports, say, 0.2.
    if (!state_->started) return state_->download.PercentComplete() * 0.9f;
    if (state_->operation.IsValid()) return state_->operation.isDone() ? 1.0f : std::max(0.9f, state_->operation.progress());
    // Started without a valid operation, as after a failed download: the handle has ended, so it
    // reports 1.
    return 1.0f;
}

Scene* SceneLoadHandle::Result() const {
    if (!state_ || state_->released || !state_->operation.IsValid() || !state_->operation.isDone()) return nullptr;
    return state_->operation.scene();
}

const DownloadHandle& SceneLoadHandle::Download() const {
    static const DownloadHandle none;
    return state_ ? state_->download : none;
}

const SceneLoadOperation& SceneLoadHandle::Operation() const {
    static const SceneLoadOperation none;
    return state_ ? state_->operation : none;
}

void SceneLoadHandle::WaitForCompletion() {
    if (!state_ || state_->status != OperationStatus::None) return;
    state_->download.WaitForCompletion();
    state_->Start();
    // Skipped for a held-back load, whose activation has to be allowed by ActivateAsync first.
    if (state_->activateOnLoad && state_->operation.IsValid() && !state_->operation.isDone()) {
        state_->operation.WaitForCompletion();
    }
}

Task<void> SceneLoadHandle::ActivateAsync() {
    if (!state_ || state_->status != OperationStatus::Succeeded || !state_->operation.IsValid()) {
        return Task<void>::FromException(
            std::make_exception_ptr(ContentException("scene '" + Key() + "' is not loaded")));
    }
    state_->operation.SetAllowSceneActivation(true);
    return state_->operation.completion();
}

void SceneLoadHandle::OnCompleted(std::function<void(const SceneLoadHandle&)> callback) {
    if (!state_ || state_->released) return;
    state_->completedCallbacks.push_back(std::move(callback));
    if (state_->status != OperationStatus::None) detail::PostCompleted(state_);
}

Task<OperationStatus> SceneLoadHandle::WhenDone() {
    if (!state_) return Task<OperationStatus>::FromResult(OperationStatus::None);
    CompletionSource<OperationStatus> done;
    OnCompleted([done](const SceneLoadHandle& handle) mutable { done.SetResult(handle.Status()); });
    return done.GetTask();
}

void SceneLoadHandle::Release() {
    if (!state_) return;
    state_->released = true;
    state_->completedCallbacks.clear();
    state_->download.Release();
}

}  // namespace engine
