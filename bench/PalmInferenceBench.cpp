// One inference of palm_detection_192_full (192x192 RGB in, 2016 anchors out) on the CPU with
// 1 and 4 interpreter threads, reported in milliseconds. Reads assets/mlModels under
// $JH_SOURCE_DIR, or under the current directory (run from the repository root);
// scripts/fetch-models puts the model there.

#include "platform/nn/Interpreter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> LoadPalmModel() {
    const char* root = std::getenv("JH_SOURCE_DIR");
    const std::string path = std::string(root ? root : ".") + "/assets/mlModels/palm_detection_192_full.tflite";
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void BM_PalmDetection192FullInference(benchmark::State& state) {
    const auto model = LoadPalmModel();
    if (model.empty()) {
        state.SkipWithError("palm_detection_192_full.tflite not found (run scripts/fetch-models)");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = static_cast<int>(state.range(0));
    platform::nn::Interpreter interpreter(model, options);
    interpreter.AllocateTensors();
    std::vector<float> input(192 * 192 * 3);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 251) / 250.0f;
    std::vector<float> boxes(2016 * 18), scores(2016);
    interpreter.SetInputTensorData(0, input);
    interpreter.Invoke();  // first run warms caches and the thread pool
    for (auto _ : state) {
        interpreter.SetInputTensorData(0, input);
        interpreter.Invoke();
        interpreter.GetOutputTensorData(0, boxes);
        interpreter.GetOutputTensorData(1, scores);
        benchmark::DoNotOptimize(scores.data());
    }
}

BENCHMARK(BM_PalmDetection192FullInference)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
