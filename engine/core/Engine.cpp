/*
 * Builds the engine's parts on the calling thread, publishes the finished engine as the
 * process-wide current one, and tears the parts down on destruction. Start blocks until the first
 * scene has loaded or failed, while the app state setters turn platform reports into scene
 * broadcasts, sent only when a stored flag changes.
 */
#include "engine/core/Engine.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"

namespace engine {
namespace {
Engine* gEngineCurrent = nullptr;
}

Engine::Engine(EngineSettings settings) {
    MainThread::Bind();
    std::unique_ptr<Clock> clock;
    if (settings.manualClock) {
        clock = std::make_unique<ManualClock>();
    } else {
        clock = std::make_unique<RealClock>();
    }
    loop_ = std::make_unique<FrameLoop>(std::move(clock));
    loop_->state().fixedDeltaTime = settings.fixedDeltaTime;
    scheduler_ = std::make_unique<Scheduler>(*loop_);
    workers_ = std::make_unique<WorkerPool>(settings.workerThreads);
    input_ = std::make_unique<Input>();
    inputHook_ = loop_->AddHook(FramePhase::FrameStart, 0, "input", [this] { input_->BeginFrame(); });
    scenes_ = std::make_unique<SceneManager>(*loop_);
    // Set last, so Current() never hands out this engine half built.
    gEngineCurrent = this;
}

Engine::~Engine() {
    scenes_.reset();
    // The hook's lambda dereferences input_, so it has to leave the loop before input_ is reset.
    loop_->RemoveHook(inputHook_);
    input_.reset();
    workers_.reset();
    scheduler_.reset();
    loop_.reset();
    // If a later engine has taken over the pointer, it keeps it.
    if (gEngineCurrent == this) gEngineCurrent = nullptr;
}

Engine* Engine::Current() { return gEngineCurrent; }

bool Engine::Start(const std::string& firstScene) {
    scenes_->RunBeforeFirstSceneHooks();
    SceneLoadOperation load = scenes_->LoadScene(firstScene, LoadSceneMode::Single);
    load.WaitForCompletion();
    if (!load.error().empty()) {
        LogError("Engine: could not start scene '" + firstScene + "': " + load.error());
        return false;
    }
    return true;
}

void Engine::SetAppFocus(bool hasFocus) {
    // focused_ starts as true, so an initial report of true sends nothing.
    if (focused_ == hasFocus) return;
    focused_ = hasFocus;
    scenes_->BroadcastAppFocus(hasFocus);
}

void Engine::SetAppPaused(bool isPaused) {
    if (paused_ == isPaused) return;
    paused_ = isPaused;
    scenes_->BroadcastAppPause(isPaused);
}

void Engine::NotifyQuitting() {
    if (quitNotified_) return;
    quitNotified_ = true;
    scenes_->BroadcastAppQuitting();
}

}  // namespace engine
