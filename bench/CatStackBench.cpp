// One frame of the cat-stack scene with two players, headless at 1280x720 (SDL's offscreen driver,
// Mesa's software rasteriser): the mock detector playing the scene's own recording, both pose
// followers, the cats, saucers and stacks in the physics world, the rule, the HUD and the render,
// waited on until the GPU is done. The game is run into play (about 14 s in, with cats stacked and
// carried) before timing starts; a game that ends is started again untimed. Reported as
// milliseconds per frame (target: under 8).

#include "minigames/catstack/CatStackScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWarmFrames = 60 * 14;

void BM_CatStackFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::CatStack::CatStackSceneSettings settings;
    settings.input.posesFile = Fizzmoor::CatStack::CatStackScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::CatStack::CatStackScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_CatStackFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
