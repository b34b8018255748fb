// One frame of each of the spells and archery scenes with two players, headless at 1280x720 (SDL's offscreen driver,
// Mesa's software rasteriser): the mock detector playing the scene's own recording, both pose
// followers, the game's objects in the physics world (the wands, their trails and the shapes'
// nodes; the bows, arrows and balloons), the rule, the HUD and the render, waited on until the GPU
// is done. Each game is run into play (about 12 s in, with a shape being traced or arrows in the
// air) before timing starts; a game that ends is started again untimed.
// Reported as milliseconds per frame (target: under 8).

#include "minigames/archery/ArcheryScene.h"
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

void BM_ArcheryFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::Archery::ArcherySceneSettings settings;
    settings.input.posesFile = Fizzmoor::Archery::ArcheryScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::Archery::ArcheryScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_SpellsFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArcheryFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
