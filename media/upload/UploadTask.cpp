/*
 * Guards an upload's state machine with one lock and runs attempts outside it. Start and Cancel
 * check and change the state in one locked step, then launch the subclass's coroutine. The lock is
 * recursive because those steps call SetState, Fail and ToString, which take it again.
 */
#include "media/upload/UploadTask.h"

#include "foundation/logging/Logger.h"

namespace Utils::Upload {
namespace {

// An attempt is a member coroutine that holds only `this`; the shared pointer kept here stops the
// task from being destroyed before it ends.
engine::Task<void> Run(std::shared_ptr<UploadTask> keepAlive, engine::Task<void> attempt) {
    co_await attempt;
    (void)keepAlive;
}

}  // namespace

// The base is initialised before the members, so the id is read before the request is moved.
UploadTask::UploadTask(UploadRequest request) : ::UploadTask(request.id), uploadRequest(std::move(request)) {}

void UploadTask::Start() {
    {
        std::lock_guard lock(mutex_);
        const State current = state.Value();
        // Checked under the same lock as the change below, so two simultaneous calls start only
        // one attempt.
        if (current != State::Pending && current != State::Failed) return;
        Logger::Log("Starting " + ToString());
        SetState(State::Uploading);
    }
    Run(shared_from_this(), Upload()).Forget("UploadTask.Upload");
}

void UploadTask::Cancel() {
    bool running = false;
    {
        std::lock_guard lock(mutex_);
        const State current = state.Value();
        if (current == State::Uploading) {
            Logger::Log("Cancelling " + ToString());
            running = true;
        } else if (current != State::Pending) {
            return;
        }
        // A task cancelled while Pending also ends as Failed, so a later Start may run it again.
        Fail("Cancelled");
    }
    if (running) Run(shared_from_this(), CancelUpload()).Forget("UploadTask.CancelUpload");
}

UploadTask::State UploadTask::CurrentState() const {
    std::lock_guard lock(mutex_);
    return state.Value();
}

std::string UploadTask::FailedReason() const {
    std::lock_guard lock(mutex_);
    return failedReason;
}

int UploadTask::failedAttempts() const {
    std::lock_guard lock(mutex_);
    return failedAttempts_;
}

engine::Subscription UploadTask::WatchState(std::function<void(State)> handler) const {
    std::lock_guard lock(mutex_);
    return state.Subscribe([handler = std::move(handler)](const State& value) { handler(value); });
}

std::string UploadTask::ToString() const {
    std::lock_guard lock(mutex_);
    return TypeName() + ": State = " + ::UploadTask::ToString(state.Value()) + ", Request = " + uploadRequest.ToString();
}

void UploadTask::SetState(State value) {
    std::lock_guard lock(mutex_);
    state.SetValue(value);
}

void UploadTask::Fail(std::string reason) {
    std::lock_guard lock(mutex_);
    // Set before the state, so a handler told of Failed already reads the new reason and count.
    failedReason = std::move(reason);
    ++failedAttempts_;
    state.SetValue(State::Failed);
}

}  // namespace Utils::Upload
