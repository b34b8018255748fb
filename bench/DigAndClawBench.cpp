// One frame of each of the digging-race and claw-machine scenes with two players, headless at
// 1280x720 (SDL's offscreen driver, Mesa's software rasteriser): the mock detector playing the
// scene's own recording, both pose followers, the body-move triggers, the game's objects in the
// 2D and 3D physics worlds, the rule, the HUD and the render, waited on until the GPU is done.
// Each game is run into play (about 15 s in, with rows broken or balls on the move) before timing
// starts; a game that ends is started again untimed. Reported as milliseconds per frame (target:
// under 8).

#include "minigames/clawsquat/ClawSquatScene.h"
#include "minigames/dirtydigger/DirtyDiggerScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWarmFrames = 60 * 15;

void BM_DirtyDiggerFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::DirtyDigger::DirtyDiggerSceneSettings settings;
    settings.input.posesFile = Fizzmoor::DirtyDigger::DirtyDiggerScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::DirtyDigger::DirtyDiggerScene::Build(scene, settings); },
                            kWarmFrames);
}

void BM_ClawSquatFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::ClawSquat::ClawSquatSceneSettings settings;
    settings.input.posesFile = Fizzmoor::ClawSquat::ClawSquatScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::ClawSquat::ClawSquatScene::Build(scene, settings); },
                            kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_DirtyDiggerFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClawSquatFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
