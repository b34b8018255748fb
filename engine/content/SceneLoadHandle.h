#pragma once

#include "engine/async/Task.h"
#include "engine/content/DispatchQueue.h"
#include "engine/content/DownloadHandle.h"
#include "engine/content/DownloadStatus.h"
#include "engine/core/SceneLoadOperation.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class SceneLoadHandle;

namespace detail {

// Main thread only.
struct SceneLoadState : std::enable_shared_from_this<SceneLoadState> {
    std::string key;
    std::string sceneName;
    LoadSceneMode mode = LoadSceneMode::Single;
    bool activateOnLoad = true;
    int priority = 0;
    std::weak_ptr<DispatchQueue> queue;

    DownloadHandle download;
    SceneLoadOperation operation;
    bool started = false;
    OperationStatus status = OperationStatus::None;
    std::exception_ptr error;
    bool released = false;
    std::vector<std::function<void(const SceneLoadHandle&)>> completedCallbacks;

    // Requests the scene from the scene manager once the content is on the device.
    void Start();
    void Finish(std::exception_ptr failure);
};

}  // namespace detail

// A scene load by content key: the key's content is downloaded when missing, then the registered
// builder named by the entry is loaded through the scene manager. Main thread only.
//
// With activation on load, the handle succeeds when the scene is loaded and Result() gives it.
// Without, it succeeds once the content is on the device and the load waits for activation;
// ActivateAsync then lets it go on (the scene is built at the end of that frame), and Result()
// gives the scene afterwards.
class SceneLoadHandle {
public:
    SceneLoadHandle() = default;
    explicit SceneLoadHandle(std::shared_ptr<detail::SceneLoadState> state) : state_(std::move(state)) {}

    bool IsValid() const { return state_ && !state_->released; }
    const std::string& Key() const;
    OperationStatus Status() const { return state_ ? state_->status : OperationStatus::None; }
    bool IsDone() const { return Status() != OperationStatus::None; }
    // Download fraction while downloading, then the scene operation's progress (0.9 while waiting
    // for activation), 1 when loaded.
    float PercentComplete() const;
    // The loaded scene; null before it is loaded (a held-back load until activated) and after a
    // failure.
    Scene* Result() const;
    std::exception_ptr OperationException() const { return state_ ? state_->error : nullptr; }
    // The download of the key's content that the load started.
    const DownloadHandle& Download() const;
    // The scene manager's operation, once requested.
    const SceneLoadOperation& Operation() const;

    // Blocks the main thread until the content is on the device and the load has gone as far as
    // it will without activation: a load with activation on load is then carried out at once.
    void WaitForCompletion();
    // Lets a held-back load activate; completes when the scene is loaded (faults with the scene
    // manager's error). Faults at once when the handle has not succeeded.
    Task<void> ActivateAsync();

    // Once, on the dispatch thread, after the handle succeeded or failed.
    void OnCompleted(std::function<void(const SceneLoadHandle&)> callback);
    Task<OperationStatus> WhenDone();
    void Release();

    bool operator==(const SceneLoadHandle& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<detail::SceneLoadState> state_;
};

}  // namespace engine
