// One frame of the engine loop with 10,000 active components (empty OnFrame) and 1,000 routines
// waiting on scaled delays that never come due during the run.

#include "engine/async/Awaitables.h"
#include "engine/testing/TestEngine.h"

#include <benchmark/benchmark.h>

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
    for (auto _ : state) test.RunFrames(1);
    stop.Cancel();
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(components), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FrameWithComponentsAndDelays)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
