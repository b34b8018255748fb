/*
 * Drives queued uploads in passes. AddUploadTasks, the background loop and each success all lead
 * to StartUploadTasks, which checks the network on the main thread and then selects and starts
 * tasks on a worker. Task changes come back through OnTaskChanged, which removes finished tasks
 * and asks for another pass. The loop and the reactions hold weak pointers, so they do not keep a
 * dropped manager alive.
 */
#include "media/upload/UploadManager.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/logging/Logger.h"
#include "platform/devicestatus/IDeviceStatus.h"

#include <atomic>

namespace Utils::Upload {
namespace {

std::shared_ptr<UploadManager>& TheInstance() {
    static std::shared_ptr<UploadManager> manager;
    return manager;
}

std::atomic<uint64_t> gGeneration{0};

}  // namespace

UploadManager& UploadManager::instance() {
    std::shared_ptr<UploadManager>& manager = TheInstance();
    if (!manager) {
        manager = Create();
        gGeneration.fetch_add(1);
    }
    return *manager;
}

void UploadManager::Reinitalize() {
    // Moving the pointer out empties the slot. A pass still under way holds its own reference, so
    // the old manager lives until that pass ends.
    if (std::shared_ptr<UploadManager> old = std::move(TheInstance())) old->cts.Cancel();
    TheInstance().reset();
}

uint64_t UploadManager::generation() { return gGeneration.load(); }

std::shared_ptr<UploadManager> UploadManager::Create() {
    // The constructor is private, so make_shared cannot be used. The bindings and the loop need
    // weak_from_this(), which works only once a shared pointer owns the object, so they are set up
    // here and not in the constructor.
    std::shared_ptr<UploadManager> manager(new UploadManager());
    manager->SetupBindings();
    manager->StartInBackground();
    return manager;
}

void UploadManager::AddUploadTasks(const std::vector<TaskPtr>& tasks) {
    for (const TaskPtr& task : tasks) uploadTaskStore->Add(task);
    StartUploadTasks().Forget("UploadManager.StartUploadTasks");
}

engine::Task<void> UploadManager::StartUploadTasks() {
    // Keeps the manager alive across the thread switches, as the coroutine itself holds only a
    // plain `this`.
    std::shared_ptr<UploadManager> self = shared_from_this();
    co_await engine::SwitchToMainThread();
    if (platform::IDeviceStatus::Current().reachability() !=
        platform::NetworkReachability::ReachableViaLocalAreaNetwork) {
        Logger::Log("Device is not on Wifi network. Not uploading.");
        co_return;
    }
    co_await engine::SwitchToThreadPool();
    {
        // Without the lock, two passes could both select tasks before either had started its own,
        // and together exceed the limit. The scope closes before the next co_await because a mutex
        // must be released on the thread that took it.
        std::lock_guard lock(self->threadLock);
        std::vector<TaskPtr> tasks = self->uploadTaskStore->GetUploadTasksToProcess(concurrency);
        if (tasks.empty()) Logger::Log("No UploadTask to process.");
        Logger::Log("Starting " + std::to_string(tasks.size()) + " UploadTasks ...");
        for (const TaskPtr& task : tasks) task->Start();
    }
    co_await engine::SwitchToMainThread();
}

void UploadManager::SetupBindings() {
    // A strong pointer here would form a cycle: the manager owns the store, whose channel holds
    // this handler.
    std::weak_ptr<UploadManager> weak = weak_from_this();
    onTaskChanged().Subscribe(
        [weak](const TaskPtr& task) {
            if (std::shared_ptr<UploadManager> self = weak.lock()) self->OnTaskChanged(task);
        },
        cts.Token());
}

void UploadManager::OnTaskChanged(const TaskPtr& task) {
    if (!task) return;
    Logger::Log("Task State changed: " + task->ToString());
    const UploadTask::State state = task->CurrentState();
    // A failed task stays in the store for a later pass. No pass is started here, so a task that
    // keeps failing is not retried in a tight loop.
    if (state == UploadTask::State::Failed) {
        Logger::LogError("Failed to upload video " + task->uploadRequest.fullLocalFilePath + ". Schedule for retry.");
        AnalyticsManager::shared().FailedUploadTask(task->id, task->FailedReason());
    } else if (state == UploadTask::State::Succeeded) {
        uploadTaskStore->Remove(task);
        // A success frees a slot; the pass on the next frame fills it without waiting for the
        // loop's 60 seconds.
        PassNextFrame(weak_from_this(), cts.Token()).Forget("UploadManager.PassNextFrame");
    }
}

void UploadManager::StartInBackground() { Loop(weak_from_this(), cts.Token()).Forget("UploadManager.Loop"); }

engine::Task<void> UploadManager::Loop(std::weak_ptr<UploadManager> weak, engine::CancellationToken token) {
    // The delay below depends on a frame loop. Without one, passes still start from
    // AddUploadTasks.
    if (!engine::Scheduler::Current()) {
        engine::LogWarning("UploadManager: no frame loop runs; background upload passes are off");
        co_return;
    }
    for (;;) {
        // Cancellation (a dropped manager, or the frame loop shutting down) ends the loop.
        co_await engine::Delay(runInterval / 1000.0, token);
        // Locked only after the delay and released at the end of each round, so the manager can be
        // destroyed while the loop waits.
        std::shared_ptr<UploadManager> self = weak.lock();
        if (!self) co_return;
        std::string failure;
        try {
            co_await self->StartUploadTasks();
        } catch (const engine::OperationCanceledException&) {
            // Cancellation must leave the loop; the handlers below would log it as a failed pass
            // and carry on.
            throw;
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
        if (!failure.empty()) Logger::LogError("UploadManager: an upload pass failed: " + failure);
    }
}

engine::Task<void> UploadManager::PassNextFrame(std::weak_ptr<UploadManager> weak, engine::CancellationToken token) {
    co_await engine::NextFrame(token);
    if (std::shared_ptr<UploadManager> self = weak.lock()) co_await self->StartUploadTasks();
}

}  // namespace Utils::Upload
