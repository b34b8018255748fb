// One frame of the pecking scene with two players, headless at 1280x720 (SDL's offscreen driver,
// Mesa's software rasteriser): the mock detector playing the scene's own recording, both pose
// followers with their beaks, the growing bubbles, the points, the HUD and the render, waited on
// until the GPU is done. The game is run into play (about 14 s in, with bubbles growing on both
// halves) before timing starts; a game that ends is started again untimed. Reported as
// milliseconds per frame (target: under 8).

#include "minigames/peckerpopper/PeckerPopperScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWarmFrames = 60 * 14;

void BM_PeckerPopperFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::PeckerPopper::PeckerPopperSceneSettings settings;
    settings.input.posesFile = Fizzmoor::PeckerPopper::PeckerPopperScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::PeckerPopper::PeckerPopperScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_PeckerPopperFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
