// One frame of each of the egg, junk and fish scenes with two players, headless at 1280x720
// (SDL's offscreen driver, Mesa's software rasteriser): the mock detector playing the scene's own
// recording, both pose followers, the game's objects in the physics world, the rule, the HUD and
// the render, waited on until the GPU is done. Each game is run into play (about 12 s in, with
// spawned objects alive) before timing starts; a game that ends is started again untimed.
// Reported as milliseconds per frame (target: under 8).

#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/deroruri/DeroRuriScene.h"
#include "minigames/ruvuvez/EggDropScene.h"
#include "minigames/vadozedo/VadoZedoScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kWarmFrames = 60 * 12;


void BM_EggDropFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::EggDrop::EggDropSceneSettings settings;
    settings.input.posesFile = Fizzmoor::EggDrop::EggDropScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::EggDrop::EggDropScene::Build(scene, settings); }, kWarmFrames);
}

void BM_VadoZedoFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::VadoZedo::VadoZedoSceneSettings settings;
    settings.input.posesFile = Fizzmoor::VadoZedo::VadoZedoScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::VadoZedo::VadoZedoScene::Build(scene, settings); }, kWarmFrames);
}

void BM_DeroRuriFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::DeroRuri::DeroRuriSceneSettings settings;
    settings.input.posesFile = Fizzmoor::DeroRuri::DeroRuriScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::DeroRuri::DeroRuriScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_EggDropFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VadoZedoFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeroRuriFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
