// One frame of the Ded Uvuveda scene with two players, headless at 1280x720 (SDL's offscreen driver,
// Mesa's software rasteriser): the mock detector playing the two-player swinging recording, both
// pose followers, four picks chasing the wrists, twelve ice blocks in the physics world, the rule,
// the HUD and the render, waited on until the GPU is done. The game is run until play has begun and
// every block is live before timing starts. Reported as milliseconds per frame of wall time: the mean
// (target: under 8), the 95th percentile and the worst frame.

#include "bench/FrameTimes.h"

#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/deduvuveda/IceBlock.h"
#include "minigames/deduvuveda/RezOzovidaScene.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DedUvuvedaFrameTwoPlayers(benchmark::State& state) {
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.headless = true;
    engine::RenderSystem render(test.engine(), settings);
    Fizzmoor::RezOzovida::RezOzovidaSceneSettings scene;
    scene.input.posesFile = Fizzmoor::RezOzovida::RezOzovidaScene::SwingRecordingPath();
    scene.placementSeed = 5;
    test.LoadScene([&](engine::Scene& built) { Fizzmoor::RezOzovida::RezOzovidaScene::Build(built, scene); });
    // Play has begun and the blocks are live about 2.5 s in.
    test.RunFrames(180);
    render.Finish();
    jhbench::FrameTimes frames;
    for (auto _ : state) {
        // A finished game is started again, so every timed frame is one of play.
        auto* core = test.scenes().FindFirst<Fizzmoor::Common::PartyGameCore>(false);
        if (!core || core->state.Value() == Fizzmoor::Common::GameState::Ending ||
            core->state.Value() == Fizzmoor::Common::GameState::Ended) {
            state.PauseTiming();
            test.LoadScene([&](engine::Scene& built) { Fizzmoor::RezOzovida::RezOzovidaScene::Build(built, scene); });
            test.RunFrames(180);
            render.Finish();
            state.ResumeTiming();
        }
        const auto frameStart = jhbench::FrameTimes::Clock::now();
        test.RunFrames(1);
        render.Finish();
        frames.Add(jhbench::FrameTimes::Clock::now() - frameStart);
    }
    frames.Report(state);
    state.counters["blocks"] = static_cast<double>(test.scenes().FindAll<Fizzmoor::RezOzovida::IceBlock>(false).size());
    engine::Physics2D::ResetSettings();
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_DedUvuvedaFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
