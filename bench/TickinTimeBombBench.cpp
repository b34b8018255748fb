// One frame of the ticking-bomb scene with two players, headless at 1280x720 (SDL's offscreen
// driver, Mesa's software rasteriser): the mock detector playing the scene's own recording, both
// pose followers with their hands, the bomb and its fuse, both players' balloons, the points, the
// HUD and the render, waited on until the GPU is done. The game is run into play (about 14 s in,
// with the second bomb burning) before timing starts; a game that ends is started again untimed.
// Reported as milliseconds per frame (target: under 8).

#include "minigames/tickintimebomb/TickinTimeBombScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWarmFrames = 60 * 14;

void BM_TickinTimeBombFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::TickinTimeBomb::TickinTimeBombSceneSettings settings;
    settings.input.posesFile = Fizzmoor::TickinTimeBomb::TickinTimeBombScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::TickinTimeBomb::TickinTimeBombScene::Build(scene, settings); },
                            kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_TickinTimeBombFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
