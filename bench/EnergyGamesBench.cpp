// One frame of each motion-energy game with two players, headless at 1280x720 (SDL's offscreen
// driver, Mesa's software rasteriser): the mock detector playing the game's bundled recording,
// both pose followers, the motion detectors, the game's objects and rule, physics, particles, the
// HUD and the render, waited on until the GPU is done. Each game is run until play is well under
// way before timing starts (Bottle Waddle until its bottles spray); a finished game is started
// again, so every timed frame is one of play. Reported as milliseconds per frame (target: under 8).

#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/bottlewaddle/BottleWaddleScene.h"
#include "minigames/chopperrace/ChopperRaceScene.h"
#include "minigames/rurerorazov/RureRorazovScene.h"

#include "bench/SceneFrameBench.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {


void BM_RureRorazovFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::PortholePatch::RureRorazovSceneSettings scene;
    scene.input.posesFile = Fizzmoor::PortholePatch::RureRorazovScene::RecordingPath();
    scene.randomSeed = 7;
    jhbench::RunSceneFrames(state, [&](engine::Scene& built) { Fizzmoor::PortholePatch::RureRorazovScene::Build(built, scene); }, 600);
}

void BM_ChopperRaceFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::ChopperRace::ChopperRaceSceneSettings scene;
    scene.input.posesFile = Fizzmoor::ChopperRace::ChopperRaceScene::RecordingPath();
    scene.randomSeed = 7;
    jhbench::RunSceneFrames(state, [&](engine::Scene& built) { Fizzmoor::ChopperRace::ChopperRaceScene::Build(built, scene); }, 600);
}

void BM_BottleWaddleSprayFrameTwoPlayers(benchmark::State& state) {
    Fizzmoor::BottleWaddle::BottleWaddleSceneSettings scene;
    scene.input.posesFile = Fizzmoor::BottleWaddle::BottleWaddleScene::RecordingPath();
    // The setup, 15 s of charging and 2 s of spray.
    jhbench::RunSceneFrames(state, [&](engine::Scene& built) { Fizzmoor::BottleWaddle::BottleWaddleScene::Build(built, scene); }, 60 * 20);
}

// Real time: the software rasteriser draws on threads of its own.
BENCHMARK(BM_RureRorazovFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChopperRaceFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BottleWaddleSprayFrameTwoPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
