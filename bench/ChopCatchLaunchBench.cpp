// One frame of each of the log-breaker, lettuce-lion and catapult scenes with two players,
// headless at 1280x720 (SDL's offscreen driver, Mesa's software rasteriser): the mock detector
// playing the scene's own recording, both pose followers, the game's objects in the physics world,
// the rule, the HUD and the render, waited on until the GPU is done. Each game is run into play
// (about 12 s in, with logs, lettuces or rocks alive) before timing starts; a game that ends is
// started again untimed. Reported as milliseconds per frame (target: under 8).

#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/catapult/CatapultScene.h"
#include "minigames/lettucelion/LettuceLionScene.h"
#include "minigames/logbreaker/LogBreakerScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kWarmFrames = 60 * 12;


void BM_LogBreakerFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::LogBreaker::LogBreakerSceneSettings settings;
    settings.input.posesFile = Fizzmoor::LogBreaker::LogBreakerScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::LogBreaker::LogBreakerScene::Build(scene, settings); }, kWarmFrames);
}

void BM_LettuceLionFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::LettuceLion::LettuceLionSceneSettings settings;
    settings.input.posesFile = Fizzmoor::LettuceLion::LettuceLionScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::LettuceLion::LettuceLionScene::Build(scene, settings); }, kWarmFrames);
}

void BM_CatapultFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::Catapult::CatapultSceneSettings settings;
    settings.input.posesFile = Fizzmoor::Catapult::CatapultScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::Catapult::CatapultScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_LogBreakerFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LettuceLionFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatapultFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
