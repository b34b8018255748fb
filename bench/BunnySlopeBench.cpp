// One frame of the bunny-sledding scene with two players, headless at 1280x720 (SDL's offscreen
// driver, Mesa's software rasteriser): the mock detector playing the scene's own recording, both
// pose followers, the jump sensors, both bunnies hopping and sliding on their slopes, the points,
// the HUD and the render, waited on until the GPU is done. The game is run into play (about 14 s
// in, with both bunnies on the way up) before timing starts; a game that ends is started again
// untimed. Reported as milliseconds per frame (target: under 8).

#include "minigames/bunnyslope/BunnySlopeScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWarmFrames = 60 * 14;

void BM_BunnySlopeFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::BunnySlope::BunnySlopeSceneSettings settings;
    settings.input.posesFile = Fizzmoor::BunnySlope::BunnySlopeScene::RecordingPath();
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::BunnySlope::BunnySlopeScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_BunnySlopeFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
