/*
 * Plays a scene frame by frame and times each one up to the GPU's finish, reloading and warming up
 * the scene again whenever its game is over.
 */
#include "bench/SceneFrameBench.h"

#include "bench/FrameTimes.h"

#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"

namespace jhbench {

void RunSceneFrames(benchmark::State& state, const std::function<void(engine::Scene&)>& build, int warmUpFrames) {
    using Fizzmoor::Common::GameState;
    // These settings live outside the TestEngine, so they are reset both here and at the end to
    // keep benches from affecting each other.
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.headless = true;
    engine::RenderSystem render(test.engine(), settings);
    auto start = [&] {
        test.LoadScene(build);
        test.RunFrames(warmUpFrames);
        render.Finish();
    };
    start();
    FrameTimes frames;
    for (auto _ : state) {
        // Looked up anew each frame, because start() replaces the scene. A scene without a core is
        // reloaded before every measured frame.
        auto* core = test.scenes().FindFirst<Fizzmoor::Common::PartyGameCore>(false);
        if (!core || core->state.Value() == GameState::Ending || core->state.Value() == GameState::Ended) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
        const auto frameStart = FrameTimes::Clock::now();
        test.RunFrames(1);
        render.Finish();
        frames.Add(FrameTimes::Clock::now() - frameStart);
    }
    frames.Report(state);
    engine::Physics2D::ResetSettings();
}

}  // namespace jhbench
