/*
 * Runs a real engine under test control: the settings ask for a manual clock, so frames advance
 * only when a run method is called. While the object lives, it counts failures passed to the
 * process's failure observer. Scene loading blocks until the load ends, so a test can use the
 * returned scene at once.
 */
#include "engine/testing/TestEngine.h"

#include <atomic>
#include <stdexcept>

namespace engine::testing {

EngineSettings TestEngine::DefaultSettings() {
    EngineSettings settings;
    settings.manualClock = true;
    settings.workerThreads = 2;
    return settings;
}

TestEngine::TestEngine(EngineSettings settings) : engine_(std::make_unique<Engine>(settings)) {
    previousObserver_ = FailureReport::SetObserver([this](std::string_view, std::exception_ptr) { ++failures_; });
}

TestEngine::~TestEngine() {
    // The engine goes first, so failures reported during its teardown still reach the counting
    // observer, which captures this object.
    engine_.reset();
    FailureReport::SetObserver(previousObserver_);
}

bool TestEngine::RunUntil(const std::function<bool()>& done, int maxFrames, double deltaSeconds) {
    // The condition is checked before each frame, so one that already holds runs none.
    for (int i = 0; i < maxFrames && !done(); ++i) engine_->RunFrames(1, deltaSeconds);
    return done();
}

Scene& TestEngine::LoadScene(std::function<void(Scene&)> builder, std::string name) {
    static std::atomic<int> counter{0};
    if (name.empty()) name = "TestScene" + std::to_string(++counter);
    SceneManager::RegisterScene(name, std::move(builder));
    SceneLoadOperation load = scenes().LoadScene(name);
    load.WaitForCompletion();
    if (!load.scene()) throw std::runtime_error("TestEngine::LoadScene: " + load.error());
    return *load.scene();
}

void TestEngine::PressKey(KeyCode key) {
    engine_->input().Feed({key, true});
    engine_->input().Feed({key, false});
}

}  // namespace engine::testing
