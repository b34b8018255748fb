// One frame of the engine loop with 10,000 active components (empty OnFrame) and 1,000 routines
// waiting on scaled delays that never come due during the run; and the same frame without the
// routines, so that the components' own share shows. Time is the frame's wall time in
// microseconds; ns_per_component is that time in nanoseconds divided by the components.

#include "engine/async/Awaitables.h"
#include "engine/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

class Idle : public engine::Component {
public:
    void OnFrame() override { benchmark::DoNotOptimize(this); }
};

engine::Task<> Sleeper(engine::CancellationToken token) { co_await engine::Delay(1e9, token); }

void BM_FrameWithComponentsAndDelays(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int delays = static_cast<int>(state.range(1));
    engine::testing::TestEngine test;
    test.LoadScene([&](engine::Scene& scene) {
        for (int i = 0; i < components; ++i) scene.CreateGameObject("idle").AddComponent<Idle>();
    });
    engine::CancellationSource stop;
    std::vector<engine::Task<>> sleepers;
    for (int i = 0; i < delays; ++i) sleepers.push_back(Sleeper(stop.Token()));
    test.RunFrames(2);
    // Each frame's wall time, which the library reports as the time too: its own clock around the
    // loop and one read here would count pauses of the thread between frames differently.
    double nanoseconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        test.RunFrames(1);
        const double frame = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(frame * 1e-9);
        nanoseconds += frame;
    }
    stop.Cancel();
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_component"] = frames > 0 && components > 0 ? nanoseconds / (frames * components) : 0.0;
}

BENCHMARK(BM_FrameWithComponentsAndDelays)
    ->ArgNames({"components", "delays"})
    ->Args({10000, 1000})
    ->Args({10000, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
