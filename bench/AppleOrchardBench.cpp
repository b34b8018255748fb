// One frame of the apple-catching scene with two players, headless at 1280x720 (SDL's offscreen driver,
// Mesa's software rasteriser): the mock detector playing the scene's own recording, both pose
// followers, the baskets and the falling apples, the points, the HUD and the render, waited on
// until the GPU is done. The game is run into play (about 14 s in, with apples falling on both
// halves) before timing starts; a game that ends is started again untimed. Reported as
// milliseconds per frame (target: under 8).

#include "minigames/appleorchard/AppleOrchardScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWarmFrames = 60 * 14;

void BM_AppleOrchardFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::AppleOrchard::AppleOrchardSceneSettings settings;
    settings.input.posesFile = Fizzmoor::AppleOrchard::AppleOrchardScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::AppleOrchard::AppleOrchardScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_AppleOrchardFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
