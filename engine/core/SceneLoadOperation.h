#pragma once

#include "engine/async/Task.h"

#include <memory>
#include <string>

namespace engine {

class Scene;
class SceneManager;

enum class LoadSceneMode { Single, Additive };

// A scene load or unload in flight. Loads are carried out at the end of the frame in which they
// were requested (or at once by WaitForCompletion); a load with activation held back waits at a
// progress of 0.9 until activation is allowed.
class SceneLoadOperation {
public:
    SceneLoadOperation() = default;

    bool IsValid() const { return state_ != nullptr; }
    const std::string& sceneName() const;
    bool isDone() const;
    // 0 until carried out, 0.9 while waiting for activation, 1 when done.
    float progress() const;
    bool allowSceneActivation() const;
    void SetAllowSceneActivation(bool allow);
    // The loaded scene once done; nullptr for failed loads and unloads.
    Scene* scene() const;
    // Empty unless the operation failed.
    const std::string& error() const;

    // Completes when done; faults when the operation failed.
    Task<> completion() const;
    // Carries the operation out now (activating a held-back load). Safe inside hooks.
    void WaitForCompletion();

private:
    friend class SceneManager;
    struct State {
        std::string name;
        LoadSceneMode mode = LoadSceneMode::Single;
        bool unload = false;
        bool allowActivation = true;
        bool done = false;
        float progress = 0.0f;
        Scene* scene = nullptr;
        std::string error;
        CompletionSource<> completion;
        SceneManager* manager = nullptr;
    };
    explicit SceneLoadOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace engine
