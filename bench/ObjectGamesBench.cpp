// One frame of each of the race, gingerbread, air-hockey and volleyball scenes with two players,
// headless at 1280x720 (SDL's offscreen driver, Mesa's software rasteriser): the mock detector
// playing the scene's own recording, both pose followers, the game's objects in the physics world, the rule, the HUD and
// the render, waited on until the GPU is done. Each game is run into play (about 12 s in, with
// spawned objects alive) before timing starts; a game that ends is started again untimed.
// Reported as milliseconds per frame (target: under 8).

#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/airhockey/AirHockeyScene.h"
#include "minigames/poopoutthefire/PoopOutTheFireScene.h"
#include "minigames/redlightgreenlight/RedLightGreenLightScene.h"
#include "minigames/volleyball/VolleyballScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kWarmFrames = 60 * 12;


void BM_RedLightGreenLightFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::RedLightGreenLight::RedLightGreenLightSceneSettings settings;
    settings.input.posesFile = Fizzmoor::RedLightGreenLight::RedLightGreenLightScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::RedLightGreenLight::RedLightGreenLightScene::Build(scene, settings); }, kWarmFrames);
}

void BM_PoopOutTheFireFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::PoopOutTheFire::PoopOutTheFireSceneSettings settings;
    settings.input.posesFile = Fizzmoor::PoopOutTheFire::PoopOutTheFireScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::PoopOutTheFire::PoopOutTheFireScene::Build(scene, settings); }, kWarmFrames);
}

void BM_AirHockeyFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::AirHockey::AirHockeySceneSettings settings;
    settings.input.posesFile = Fizzmoor::AirHockey::AirHockeyScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::AirHockey::AirHockeyScene::Build(scene, settings); }, kWarmFrames);
}

void BM_VolleyballFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::Volleyball::VolleyballSceneSettings settings;
    settings.input.posesFile = Fizzmoor::Volleyball::VolleyballScene::RecordingPath();
    settings.randomSeed = 7;
    jhbench::RunSceneFrames(state, [settings](engine::Scene& scene) { Fizzmoor::Volleyball::VolleyballScene::Build(scene, settings); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_RedLightGreenLightFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PoopOutTheFireFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AirHockeyFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VolleyballFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
