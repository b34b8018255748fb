// One frame of each hand-and-body hit game with two players, headless at 1280x720 (SDL's offscreen
// driver, Mesa's software rasteriser): the mock detector playing the game's bundled recording,
// both pose followers, the game's objects and rule, physics, the HUD and the render, waited on
// until the GPU is done. Each game is run until play has begun before timing starts; a finished
// game is started again, so every timed frame is one of play. Reported as milliseconds per frame
// (target: under 8).

#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/shakeitoff/ShakeItOffScene.h"
#include "minigames/vovivovivovize/RocketWranglerScene.h"
#include "minigames/zezovizo/NailedItScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Play has begun about 1 s in; 4 s more bring the game's objects in.
constexpr int kWarmFrames = 300;


void BM_ZezoviZoFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::NailedIt::NailedItSceneSettings scene;
    scene.input.posesFile = Fizzmoor::NailedIt::NailedItScene::HammerRecordingPath();
    jhbench::RunSceneFrames(state, [&](engine::Scene& built) { Fizzmoor::NailedIt::NailedItScene::Build(built, scene); }, kWarmFrames);
}

void BM_VovivoVivovizeFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::RocketWrangler::RocketWranglerSceneSettings scene;
    scene.input.posesFile = Fizzmoor::RocketWrangler::RocketWranglerScene::DodgeRecordingPath();
    jhbench::RunSceneFrames(state, [&](engine::Scene& built) { Fizzmoor::RocketWrangler::RocketWranglerScene::Build(built, scene); }, kWarmFrames);
}

void BM_ShakeItOffFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::ShakeItOff::ShakeItOffSceneSettings scene;
    scene.input.posesFile = Fizzmoor::ShakeItOff::ShakeItOffScene::ShakeRecordingPath();
    jhbench::RunSceneFrames(state, [&](engine::Scene& built) { Fizzmoor::ShakeItOff::ShakeItOffScene::Build(built, scene); }, kWarmFrames);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_ZezoviZoFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VovivoVivovizeFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShakeItOffFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
