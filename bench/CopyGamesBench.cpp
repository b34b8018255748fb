// One frame of each of the two pose-copy scenes with two players, headless at 1280x720 (SDL's
// offscreen driver, Mesa's software rasteriser): the mock detector playing the scene's own
// recording, both pose followers, the judging or the two continuous pose matches, the photos and
// polaroids, the HUD and the render, waited on until the GPU is done. Each game is run into play
// (about 12 s in) before timing starts; a game that ends is started again untimed. Reported as
// milliseconds per frame (target: under 8).

#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/copycat/CopyCatScene.h"
#include "minigames/copywars/CopyWarsScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kWarmFrames = 60 * 12;


void BM_CopyCatFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::CopyCat::CopyCatSceneSettings settings;
    settings.input.posesFile = Fizzmoor::CopyCat::CopyCatScene::RecordingPath();
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::CopyCat::CopyCatScene::Build(scene, settings); }, kWarmFrames);
}

void BM_CopyWarsFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::CopyWars::CopyWarsSceneSettings settings;
    settings.input.posesFile = Fizzmoor::CopyWars::CopyWarsScene::RecordingPath();
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::CopyWars::CopyWarsScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_CopyCatFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyWarsFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
