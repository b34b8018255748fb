#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "media/upload/UploadTaskStore.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Utils::Upload {

// Carries session files to the backend in the background: holds the in-memory queue, publishes
// every task change on onTaskChanged (main thread, one frame after the change) and starts tasks
// in passes: every 60 s of scaled game time, after each addition and one frame after each
// success. A pass runs only on a local-area network and keeps at most 3 tasks uploading; failed
// tasks are tried again by later passes. The background loop outlives any failure of a pass (it
// is logged and the next pass comes on time); it ends with the frame loop.
//
// The queue lives only in memory: the file stores' upload folder is its durable half.
class UploadManager : public std::enable_shared_from_this<UploadManager> {
public:
    using TaskPtr = std::shared_ptr<UploadTask>;

    static constexpr int concurrency = 3;
    static constexpr int runInterval = 60000;  // ms between background passes

    // The process's manager, made (bindings and loop started) on first use. Main thread, with the
    // frame loop running.
    static UploadManager& instance();
    // Ends the current manager's loop and reactions and drops it; the next use makes a new one.
    // For switching backends and for tests that start a fresh frame loop.
    static void Reinitalize();
    // Counts the managers made by instance(); a file store subscribed to an older one subscribes
    // again.
    static uint64_t generation();

    static std::shared_ptr<UploadManager> Create();

    AsyncMessageBroker<TaskPtr>& onTaskChanged() { return uploadTaskStore->onTaskChanged(); }

    // Adds each task in order (a queued id keeps its task), then starts a pass without waiting
    // for it, also for an empty list. Any thread.
    void AddUploadTasks(const std::vector<TaskPtr>& tasks);
    bool ContainsTask(const std::string& id) const { return uploadTaskStore->ContainsTask(id); }
    // One pass: the network check on the main thread, then selection and start on a worker under
    // threadLock; ends on the main thread without waiting for the uploads.
    engine::Task<void> StartUploadTasks();

    // The lock a pass holds while it selects and starts tasks.
    std::mutex threadLock;
    std::shared_ptr<UploadTaskStore> uploadTaskStore = std::make_shared<UploadTaskStore>();
    // Bounds the manager's own reaction and its loop.
    engine::CancellationSource cts;

private:
    UploadManager() = default;
    void SetupBindings();
    void StartInBackground();
    static engine::Task<void> Loop(std::weak_ptr<UploadManager> weak, engine::CancellationToken token);
    static engine::Task<void> PassNextFrame(std::weak_ptr<UploadManager> weak, engine::CancellationToken token);
    void OnTaskChanged(const TaskPtr& task);
};

}  // namespace Utils::Upload
