#pragma once

#include "engine/base/Cancellation.h"
#include "engine/reactive/Subscription.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "media/upload/UploadTask.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Utils::Upload {

// The upload queue's tasks by id. Each queued task's state is watched: its value when added and
// every later distinct value are published on onTaskChanged at the next frame update, on the main
// thread (a change made on a worker is published at the first update after it). The publish
// carries the task; subscribers read its state when they run. Removing a task ends its watch.
//
// Every operation takes the store's own lock, so additions (scans on workers), removals (the main
// thread) and selections (passes on workers) may interleave. Held by shared pointer.
class UploadTaskStore : public std::enable_shared_from_this<UploadTaskStore> {
public:
    using TaskPtr = std::shared_ptr<UploadTask>;

    UploadTaskStore();

    // Queues the task unless one of its id is queued (the queued one stays).
    void Add(const TaskPtr& task);
    void Remove(const TaskPtr& task);
    void Remove(const std::string& id);
    bool ContainsTask(const std::string& id) const;
    bool ContainsTask(const TaskPtr& task) const;
    // The tasks a pass may start so that at most `count` are uploading at once: `count` minus the
    // Uploading ones, taken from the Pending and Failed ones; never-failed tasks first, then by
    // fewest failed attempts, each group oldest (creation date) first. A task that keeps failing
    // therefore never holds back the tasks behind it.
    std::vector<TaskPtr> GetUploadTasksToProcess(int count) const;
    // "<id>: <state>\n" per queued task.
    std::string ToString() const;

    AsyncMessageBroker<TaskPtr>& onTaskChanged() { return *onTaskChanged_; }

private:
    struct Watch {
        std::shared_ptr<engine::CancellationSource> cts;
        engine::Subscription subscription;
    };

    mutable std::recursive_mutex mutex_;
    std::map<std::string, TaskPtr> uploadTasksById_;
    std::map<std::string, Watch> ctsById_;
    std::shared_ptr<AsyncMessageBroker<TaskPtr>> onTaskChanged_;
};

}  // namespace Utils::Upload
