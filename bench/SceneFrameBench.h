#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace engine {
class Scene;
}

namespace jhbench {

// Times one frame of the scene `build` makes, headless at 1280x720 (SDL's offscreen driver, Mesa's
// software rasteriser on its threads as the game runs it), each frame waited on until the GPU is
// done. The scene is run `warmUpFrames` into play before timing; a game that ends is started again
// untimed. Reports the frame's wall time: "ms_per_frame" (the mean), "p95_ms" and "worst_ms".
void RunSceneFrames(benchmark::State& state, const std::function<void(engine::Scene&)>& build, int warmUpFrames);

}  // namespace jhbench
