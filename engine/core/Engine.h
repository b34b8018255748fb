#pragma once

#include "engine/async/Scheduler.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/time/FrameLoop.h"

#include <memory>
#include <string>

namespace engine {

struct EngineSettings {
    // A manual clock (tests drive frames with RunFrames) instead of the real one.
    bool manualClock = false;
    // 0: one fewer than the hardware threads, at least 2.
    unsigned workerThreads = 0;
    float fixedDeltaTime = 0.02f;
};

// The engine of one process: frame loop, scheduler, worker pool, input and scenes, created in
// that order and torn down in reverse (scenes first, so routines bound to components end while
// their components are still alive). The thread that creates it is the main thread.
class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    FrameLoop& loop() { return *loop_; }
    Scheduler& scheduler() { return *scheduler_; }
    WorkerPool& workers() { return *workers_; }
    Input& input() { return *input_; }
    SceneManager& scenes() { return *scenes_; }

    // Runs the before-first-scene hooks, loads `firstScene` as the only scene at once (its creation
    // hooks included), then the after-first-scene-loaded hooks. False, with a logged error, when
    // the scene is not registered or failed to build.
    bool Start(const std::string& firstScene);

    void RunFrame() { loop_->RunFrame(); }
    void RunFrames(int count, double deltaSeconds) { loop_->RunFrames(count, deltaSeconds); }

    // Window focus and background/foreground, as the platform reports them.
    void SetAppFocus(bool hasFocus);
    void SetAppPaused(bool isPaused);
    bool isPaused() const { return paused_; }
    bool hasFocus() const { return focused_; }

    // Asks the app's main loop to stop after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Sends OnAppQuitting; the app calls it once before tearing down.
    void NotifyQuitting();

private:
    std::unique_ptr<FrameLoop> loop_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<WorkerPool> workers_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SceneManager> scenes_;
    int inputHook_ = 0;
    bool paused_ = false;
    bool focused_ = true;
    bool quitRequested_ = false;
    bool quitNotified_ = false;
};

}  // namespace engine
