/*
 * Reads and steers the shared state of one scene load or unload; copies of a handle share that
 * state, and a handle without one answers with defaults.
 */
#include "engine/core/SceneLoadOperation.h"

#include "engine/core/SceneManager.h"

namespace engine {
namespace {
const std::string kEmpty;
}

const std::string& SceneLoadOperation::sceneName() const { return state_ ? state_->name : kEmpty; }
bool SceneLoadOperation::isDone() const { return state_ && state_->done; }
float SceneLoadOperation::progress() const { return state_ ? state_->progress : 0.0f; }
bool SceneLoadOperation::allowSceneActivation() const { return state_ && state_->allowActivation; }
void SceneLoadOperation::SetAllowSceneActivation(bool allow) {
    if (state_) state_->allowActivation = allow;
}
// A failed build still leaves state_->scene set, so the error is tested first to keep that scene
// from being handed out.
Scene* SceneLoadOperation::scene() const { return state_ && state_->error.empty() ? state_->scene : nullptr; }
const std::string& SceneLoadOperation::error() const { return state_ ? state_->error : kEmpty; }

Task<> SceneLoadOperation::completion() const {
    if (!state_) return Task<>::FromResult();
    return state_->completion.GetTask();
}

void SceneLoadOperation::WaitForCompletion() {
    if (!state_ || state_->done || !state_->manager) return;
    state_->allowActivation = true;
    state_->manager->Carry(state_);
}

}  // namespace engine
