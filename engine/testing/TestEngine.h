#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/LogCapture.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::testing {

// An engine on a manual clock with a captured log and scripted keys, so a test can build a scene
// and run it frame by frame deterministically. Unobserved failures are counted.
class TestEngine {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit TestEngine(EngineSettings settings = DefaultSettings());
    ~TestEngine();

    static EngineSettings DefaultSettings();

    Engine& engine() { return *engine_; }
    SceneManager& scenes() { return engine_->scenes(); }
    LogCapture& log() { return log_; }
    int unobservedFailures() const { return failures_; }

    void RunFrames(int count = 1, double deltaSeconds = kFrame) { engine_->RunFrames(count, deltaSeconds); }
    // Runs frames until `done` holds or `maxFrames` ran; true when it holds.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600, double deltaSeconds = kFrame);

    // Registers a scene builder under a name unique to this test process and loads it as the
    // only scene at once. Returns the scene.
    Scene& LoadScene(std::function<void(Scene&)> builder, std::string name = "");

    // Key goes down at the start of the next frame, and up at the start of the one after.
    void PressKey(KeyCode key);
    void KeyDown(KeyCode key) { engine_->input().Feed({key, true}); }
    void KeyUp(KeyCode key) { engine_->input().Feed({key, false}); }

private:
    LogCapture log_;
    std::unique_ptr<Engine> engine_;
    int failures_ = 0;
    FailureReport::Observer previousObserver_;
};

}  // namespace engine::testing
