/*
 * Keeps the queued upload tasks by id, turns their state changes into messages sent on a later
 * main-thread update, and picks the tasks a pass may start. Add files a task in one map and its
 * cancellation source and state subscription in another, under the same id, and Remove takes both
 * out under the same lock. A scheduled publish holds the broker and a weak reference to the task,
 * so it needs neither the store nor its lock when it runs.
 */
#include "media/upload/UploadTaskStore.h"

#include "engine/async/Awaitables.h"
#include "engine/base/MainThread.h"

#include <algorithm>
#include <optional>

namespace Utils::Upload {
namespace {

using State = UploadTask::State;

// Publishes `task` at the next frame update unless `token` is cancelled first.
engine::Task<void> PublishNextFrame(std::shared_ptr<AsyncMessageBroker<UploadTaskStore::TaskPtr>> broker,
                                    std::weak_ptr<UploadTask> weak, engine::CancellationToken token) {
    // On the main thread the publish has to wait for a frame, or subscribers would run inside the
    // code that set the state. From a worker, the switch to the main thread is the wait.
    if (engine::MainThread::IsCurrent()) {
        co_await engine::NextFrame(token);
    } else {
        co_await engine::SwitchToMainThread(token);
    }
    // Remove can cancel the token during the wait, so it is looked at again before anything is
    // published.
    if (token.IsCancellationRequested()) co_return;
    if (UploadTaskStore::TaskPtr task = weak.lock()) broker->Publish(task);
}

}  // namespace

UploadTaskStore::UploadTaskStore() : onTaskChanged_(std::make_shared<AsyncMessageBroker<TaskPtr>>()) {}

void UploadTaskStore::Add(const TaskPtr& task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    if (uploadTasksById_.count(task->id)) return;
    uploadTasksById_[task->id] = task;
    auto cts = std::make_shared<engine::CancellationSource>();
    // Starts empty, which equals no state, so the first value passes whatever it is: Pending,
    // Pending, Uploading gives two publishes.
    auto last = std::make_shared<std::optional<State>>();
    std::weak_ptr<UploadTask> weak = task;
    auto broker = onTaskChanged_;
    engine::CancellationToken token = cts->Token();
    // The handler runs under the task's lock: it only records the value and schedules the publish.
    engine::Subscription subscription = task->WatchState([last, weak, broker, token](State value) {
        if (token.IsCancellationRequested() || *last == value) return;
        *last = value;
        PublishNextFrame(broker, weak, token).Forget("UploadTaskStore.publish");
    });
    ctsById_[task->id] = Watch{cts, subscription};
}

void UploadTaskStore::Remove(const TaskPtr& task) {
    if (task) Remove(task->id);
}

void UploadTaskStore::Remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto found = uploadTasksById_.find(id);
    if (found == uploadTasksById_.end()) return;
    if (auto watch = ctsById_.find(id); watch != ctsById_.end()) {
        // Both steps are needed: Cancel stops publishes already scheduled, Dispose stops the
        // handler from seeing later changes.
        watch->second.cts->Cancel();
        watch->second.subscription.Dispose();
        ctsById_.erase(watch);
    }
    uploadTasksById_.erase(found);
}

bool UploadTaskStore::ContainsTask(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return uploadTasksById_.count(id) > 0;
}

bool UploadTaskStore::ContainsTask(const TaskPtr& task) const { return task && ContainsTask(task->id); }

std::vector<UploadTaskStore::TaskPtr> UploadTaskStore::GetUploadTasksToProcess(int count) const {
    struct Entry {
        TaskPtr task;
        State state;
        int failures;
    };
    std::vector<Entry> startable;
    int uploading = 0;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, task] : uploadTasksById_) {
            // Read once per task, because a worker may change the state between the two tests
            // below.
            const State state = task->CurrentState();
            if (state == State::Uploading) ++uploading;
            if (state == State::Pending || state == State::Failed) startable.push_back({task, state, task->failedAttempts()});
        }
    }
    // Sorts on the copied failure counts, as live ones could change in mid-sort. Ties on count and
    // date keep the map's id order.
    std::stable_sort(startable.begin(), startable.end(), [](const Entry& a, const Entry& b) {
        if (a.failures != b.failures) return a.failures < b.failures;
        return a.task->uploadRequest.creationDate < b.task->uploadRequest.creationDate;
    });
    // With a count of 3 and one task uploading, 2 slots remain; with four uploading, the result is
    // 0 and not -1.
    const int slots = std::max(0, count - uploading);
    std::vector<TaskPtr> chosen;
    for (const Entry& entry : startable) {
        if (static_cast<int>(chosen.size()) >= slots) break;
        chosen.push_back(entry.task);
    }
    return chosen;
}

std::string UploadTaskStore::ToString() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& [id, task] : uploadTasksById_) text += id + ": " + ::UploadTask::ToString(task->CurrentState()) + "\n";
    return text;
}

}  // namespace Utils::Upload
