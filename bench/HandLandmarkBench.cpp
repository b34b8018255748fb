// One frame of hand tracking as the hand-pose engine runs it when it looks for hands: palm
// detection (palm_detection_192_full) plus two hand-landmark runs (hand_landmark_224_full), each
// interpreter on the CPU with 4 threads, in milliseconds per frame (target: under 12 ms).
// Reads assets/mlModels under $JH_SOURCE_DIR or the current directory (scripts/fetch-models).

#include "platform/nn/Interpreter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> LoadModel(const std::string& name) {
    const char* root = std::getenv("JH_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/assets/mlModels/" + name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<float> Input(int side) {
    std::vector<float> input(static_cast<std::size_t>(side) * side * 3);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 251) / 250.0f;
    return input;
}

void BM_PalmPlusTwoHandLandmarks(benchmark::State& state) {
    const auto palmModel = LoadModel("palm_detection_192_full.tflite");
    const auto handModel = LoadModel("hand_landmark_224_full.tflite");
    if (palmModel.empty() || handModel.empty()) {
        state.SkipWithError("palm or hand-landmark model not found (run scripts/fetch-models)");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = static_cast<int>(state.range(0));
    platform::nn::Interpreter palm(palmModel, options);
    platform::nn::Interpreter hand(handModel, options);
    palm.AllocateTensors();
    hand.AllocateTensors();
    const std::vector<float> palmInput = Input(192);
    const std::vector<float> handInput = Input(224);
    std::vector<float> boxes(2016 * 18), scores(2016), landmarks(63);
    palm.SetInputTensorData(0, palmInput);
    palm.Invoke();  // warms caches and the thread pools
    hand.SetInputTensorData(0, handInput);
    hand.Invoke();
    for (auto _ : state) {
        palm.SetInputTensorData(0, palmInput);
        palm.Invoke();
        palm.GetOutputTensorData(0, boxes);
        palm.GetOutputTensorData(1, scores);
        for (int h = 0; h < 2; ++h) {
            hand.SetInputTensorData(0, handInput);
            hand.Invoke();
            hand.GetOutputTensorData(0, landmarks);
            benchmark::DoNotOptimize(landmarks.data());
        }
        benchmark::DoNotOptimize(scores.data());
    }
}

BENCHMARK(BM_PalmPlusTwoHandLandmarks)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
