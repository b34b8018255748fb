#pragma once

#include "engine/async/Task.h"
#include "engine/reactive/Subscription.h"
#include "foundation/analytics/UploadTask.h"
#include "media/upload/UploadRequest.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Utils::Upload {

// One upload job with its state machine:
//   Pending --Start--> Uploading --attempt completes--> Succeeded (final)
//   Failed  --Start--> Uploading --attempt fails------> Failed (reason = the error's message)
//   Pending or Uploading --Cancel--> Failed (reason "Cancelled")
// State changes may happen on any thread (an attempt ends where the backend's reply arrives);
// every state and reason access goes through the task's lock. Held by shared pointer.
class UploadTask : public ::UploadTask, public std::enable_shared_from_this<UploadTask> {
public:
    explicit UploadTask(UploadRequest request);
    virtual ~UploadTask() = default;

    const UploadRequest uploadRequest;

    // From Pending or Failed: logs "Starting <task>", sets Uploading and starts an attempt, which
    // runs on this thread until its first wait. Otherwise nothing.
    void Start();
    // Cancels a Pending or Uploading task (see the class comment); otherwise nothing.
    void Cancel();

    State CurrentState() const;
    std::string FailedReason() const;
    // How many times the task has become Failed.
    int failedAttempts() const;
    // Calls `handler` with the current state at once, then with every later assignment, on the
    // assigning thread (under the task's lock: the handler must not block).
    engine::Subscription WatchState(std::function<void(State)> handler) const;

    // "<type>: State = <state>, Request = <request>".
    std::string ToString() const;
    virtual std::string TypeName() const { return "Utils.Upload.UploadTask"; }

protected:
    // One attempt; never throws (failures end in Failed).
    virtual engine::Task<void> Upload() = 0;
    virtual engine::Task<void> CancelUpload() = 0;

    void SetState(State value);
    void Fail(std::string reason);

private:
    mutable std::recursive_mutex mutex_;
    int failedAttempts_ = 0;
};

}  // namespace Utils::Upload
