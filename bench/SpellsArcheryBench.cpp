// One frame of the spells scene with two players, headless at 1280x720 (SDL's offscreen driver,
// Mesa's software rasteriser): the mock detector playing the scene's own recording, both pose
// followers, the wands, their trails and the shapes' nodes in the physics world, the rule, the HUD
// and the render, waited on until the GPU is done. The game is run into play (about 12 s in, with
// a shape being traced) before timing starts; a game that ends is started again untimed.
// Reported as milliseconds per frame (target: under 8).

#include "minigames/spells/SpellsScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWarmFrames = 60 * 12;

void BM_SpellsFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::Spells::SpellsSceneSettings settings;
    settings.input.posesFile = Fizzmoor::Spells::SpellsScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::Spells::SpellsScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_SpellsFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
