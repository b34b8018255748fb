// One frame of hand tracking when the hand-pose engine looks for hands: palm detection
// (palm_detection_192_full) plus two hand-landmark runs (hand_landmark_224_full) on the CPU with
// 4 threads, in milliseconds per frame (target: under 12 ms).
//   BM_PalmPlusTwoHandLandmarks: as the engine runs it, one interpreter per network with 4
//     threads, the two hands in one batch (one Invoke of two items).
//   BM_PalmPlusTwoHandLandmarksInTurn: the same with the hands one after the other (one Invoke
//     each), as the engine ran them before it batched them.
//   BM_PalmPlusTwoHandLandmarksAtOnce: the palm network with the 4 threads, then the two hands at
//     once on two interpreters with 2 threads each (the second on a thread started per frame); on
//     this machine no faster than one after the other, so the engine does not do it.
//   BM_Palm, BM_Hand: one network alone by thread count.
// The frame benches also report cpu_ms: the CPU time of all the process's threads per frame
// (the workers' waiting spins included).
// Reads assets/mlModels under $JH_SOURCE_DIR or the current directory (scripts/fetch-models).

#include "platform/nn/Interpreter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> LoadModel(const std::string& name) {
    const char* root = std::getenv("JH_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/assets/mlModels/" + name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void ReportCpu(benchmark::State& state, double startMs) {
    state.counters["cpu_ms"] = benchmark::Counter((ProcessCpuMs() - startMs) / static_cast<double>(state.iterations()));
}

std::vector<float> Input(int side) {
    std::vector<float> input(static_cast<std::size_t>(side) * side * 3);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 251) / 250.0f;
    return input;
}

void PalmPlusTwoHandLandmarks(benchmark::State& state, bool batched) {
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
    if (batched) hand.SetMaxBatchSize(2);
    palm.AllocateTensors();
    hand.AllocateTensors();
    const std::vector<float> palmInput = Input(192);
    const std::vector<float> handInput = Input(224);
    std::vector<float> boxes(2016 * 18), scores(2016), landmarks(63);
    palm.SetInputTensorData(0, palmInput);
    palm.Invoke();  // warms caches and the thread pools
    hand.SetInputTensorData(0, handInput);
    hand.Invoke();
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        palm.SetInputTensorData(0, palmInput);
        palm.Invoke();
        palm.GetOutputTensorData(0, boxes);
        palm.GetOutputTensorData(1, scores);
        if (batched) {
            hand.SetInputTensorData(0, 0, handInput);
            hand.SetInputTensorData(0, 1, handInput);
            hand.Invoke(2);
            for (int h = 0; h < 2; ++h) {
                hand.GetOutputTensorData(0, h, landmarks);
                benchmark::DoNotOptimize(landmarks.data());
            }
        } else {
            for (int h = 0; h < 2; ++h) {
                hand.SetInputTensorData(0, handInput);
                hand.Invoke();
                hand.GetOutputTensorData(0, landmarks);
                benchmark::DoNotOptimize(landmarks.data());
            }
        }
        benchmark::DoNotOptimize(scores.data());
    }
    ReportCpu(state, cpuStart);
}
void BM_PalmPlusTwoHandLandmarks(benchmark::State& state) { PalmPlusTwoHandLandmarks(state, true); }
void BM_PalmPlusTwoHandLandmarksInTurn(benchmark::State& state) { PalmPlusTwoHandLandmarks(state, false); }

void BM_OneNetwork(benchmark::State& state, const char* name, int side) {
    const auto model = LoadModel(name);
    if (model.empty()) {
        state.SkipWithError("model not found (run scripts/fetch-models)");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = static_cast<int>(state.range(0));
    platform::nn::Interpreter net(model, options);
    net.AllocateTensors();
    const std::vector<float> input = Input(side);
    net.SetInputTensorData(0, input);
    net.Invoke();
    for (auto _ : state) {
        net.SetInputTensorData(0, input);
        net.Invoke();
    }
}
void BM_Palm(benchmark::State& state) { BM_OneNetwork(state, "palm_detection_192_full.tflite", 192); }
void BM_Hand(benchmark::State& state) { BM_OneNetwork(state, "hand_landmark_224_full.tflite", 224); }
BENCHMARK(BM_Palm)->Arg(1)->Arg(2)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_Hand)->Arg(1)->Arg(2)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly();

// The same with the two hands on two interpreters at once, each with half the threads.
void BM_PalmPlusTwoHandLandmarksAtOnce(benchmark::State& state) {
    const auto palmModel = LoadModel("palm_detection_192_full.tflite");
    const auto handModel = LoadModel("hand_landmark_224_full.tflite");
    if (palmModel.empty() || handModel.empty()) {
        state.SkipWithError("palm or hand-landmark model not found (run scripts/fetch-models)");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = static_cast<int>(state.range(0));
    platform::nn::InterpreterOptions half;
    half.threads = std::max(1, options.threads / 2);
    platform::nn::Interpreter palm(palmModel, options);
    platform::nn::Interpreter handA(handModel, half);
    platform::nn::Interpreter handB(handModel, half);
    palm.AllocateTensors();
    handA.AllocateTensors();
    handB.AllocateTensors();
    const std::vector<float> palmInput = Input(192);
    const std::vector<float> handInput = Input(224);
    std::vector<float> boxes(2016 * 18), scores(2016), landmarksA(63), landmarksB(63);
    auto runHand = [&](platform::nn::Interpreter& hand, std::vector<float>& landmarks) {
        hand.SetInputTensorData(0, handInput);
        hand.Invoke();
        hand.GetOutputTensorData(0, landmarks);
    };
    palm.SetInputTensorData(0, palmInput);
    palm.Invoke();
    runHand(handA, landmarksA);
    runHand(handB, landmarksB);
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        palm.SetInputTensorData(0, palmInput);
        palm.Invoke();
        palm.GetOutputTensorData(0, boxes);
        palm.GetOutputTensorData(1, scores);
        std::thread second([&] { runHand(handB, landmarksB); });
        runHand(handA, landmarksA);
        second.join();
        benchmark::DoNotOptimize(landmarksA.data());
        benchmark::DoNotOptimize(landmarksB.data());
        benchmark::DoNotOptimize(scores.data());
    }
    ReportCpu(state, cpuStart);
}
BENCHMARK(BM_PalmPlusTwoHandLandmarksAtOnce)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_PalmPlusTwoHandLandmarksInTurn)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PalmPlusTwoHandLandmarks)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
