// The top-down pose runner's two-player step at 4 interpreter threads, in milliseconds per
// frame: with both people tracked (two body-landmark runs and the node mapping) and with the
// person detector run first (tracking lost), for the lite and the full landmark models; and the
// palm-detection network in the same run for comparison. Reads assets/mlModels and the
// photograph messi5.jpg of Debian's opencv-doc (two copies side by side make the two players).
// Run from the repository root or set JH_SOURCE_DIR.

#include "bodytracking/detection/TopDownTrovaPoseDetector.h"
#include "platform/nn/Interpreter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

std::vector<std::uint8_t> Load(const std::string& name) {
    const char* root = std::getenv("JH_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/assets/mlModels/" + name + ".tflite", std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A 640x360 process frame with the photographed player twice, the second mirrored.
cv::Mat TwoPlayerFrame() {
    const cv::Mat photo = cv::imread("/usr/share/doc/opencv-doc/examples/data/messi5.jpg");
    if (photo.empty()) return {};
    cv::Mat rgba, half, mirrored, pair, frame(360, 640, CV_8UC4, cv::Scalar(40, 40, 40, 255));
    cv::cvtColor(photo, rgba, cv::COLOR_BGR2RGBA);
    cv::resize(rgba, half, cv::Size(320, 200), 0, 0, cv::INTER_AREA);
    cv::flip(half, mirrored, 1);
    cv::hconcat(half, mirrored, pair);
    pair.copyTo(frame(cv::Rect(0, 80, 640, 200)));
    return frame;
}

void TwoPlayerStep(benchmark::State& state, const std::string& landmarkModel, bool detectEveryFrame,
                   bool sideBySide = true) {
    const auto detectorModel = Load(Lumo::TopDownTrovaPoseDetector::kDetectorModelName);
    const auto landmarks = Load(landmarkModel);
    const cv::Mat frame = TwoPlayerFrame();
    if (detectorModel.empty() || landmarks.empty() || frame.empty()) {
        state.SkipWithError("models (scripts/fetch-models) or messi5.jpg (opencv-doc) missing");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = 4;
    // Made for one person, a runner has a single landmark interpreter on all four threads.
    Lumo::TopDownTrovaPoseDetector runner(cv::Size2d(256, 144), detectorModel, landmarks, options, landmarkModel,
                                          sideBySide ? 2 : 1);
    runner.maxPersons = 2;
    // Until both players are tracked.
    for (int i = 0; i < 20 && runner.regions.size() < 2; ++i) runner.Predict(frame);
    if (runner.regions.size() < 2) {
        state.SkipWithError("the two players were not found");
        return;
    }
    const auto tracked = runner.regions;
    const auto runsBefore = runner.detectorRuns;
    std::size_t poses = 0;
    for (auto _ : state) {
        if (detectEveryFrame) runner.regions.clear();
        poses += runner.Predict(frame).poses.size();
        if (runner.regions.size() < 2) runner.regions = tracked;
    }
    state.counters["poses_per_frame"] = benchmark::Counter(static_cast<double>(poses), benchmark::Counter::kAvgIterations);
    state.counters["detector_runs_per_frame"] =
        benchmark::Counter(static_cast<double>(runner.detectorRuns - runsBefore), benchmark::Counter::kAvgIterations);
}

void BM_TwoPlayersTrackedLite(benchmark::State& state) { TwoPlayerStep(state, "pose_landmark_lite", false); }
void BM_TwoPlayersTrackedFull(benchmark::State& state) { TwoPlayerStep(state, "pose_landmark_full", false); }
// The same with both landmark runs on one four-thread interpreter, one after the other.
void BM_TwoPlayersTrackedFullOneAfterTheOther(benchmark::State& state) {
    TwoPlayerStep(state, "pose_landmark_full", false, false);
}
void BM_TwoPlayersDetectedLite(benchmark::State& state) { TwoPlayerStep(state, "pose_landmark_lite", true); }
void BM_TwoPlayersDetectedFull(benchmark::State& state) { TwoPlayerStep(state, "pose_landmark_full", true); }

// One person-detector run (224x224) at 1 and 4 threads: the detector's many small layers gain
// less from threads than the landmark network.
void BM_PersonDetector(benchmark::State& state) {
    const auto model = Load(Lumo::TopDownTrovaPoseDetector::kDetectorModelName);
    if (model.empty()) {
        state.SkipWithError("pose_detection.tflite not found (scripts/fetch-models)");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = static_cast<int>(state.range(0));
    platform::nn::Interpreter interpreter(model, options);
    interpreter.AllocateTensors();
    std::vector<float> input(224 * 224 * 3, 0.1f), boxes(2254 * 12), scores(2254);
    for (auto _ : state) {
        interpreter.SetInputTensorData(0, input);
        interpreter.Invoke();
        interpreter.GetOutputTensorData(0, boxes);
        interpreter.GetOutputTensorData(1, scores);
        benchmark::DoNotOptimize(scores.data());
    }
}

// One body-landmark run (256x256) at one thread, with every head (range 1 = 0) and with only
// the landmarks and the person flag that the runner reads (range 1 = 1).
void BM_BodyLandmarks(benchmark::State& state, const std::string& name) {
    const auto model = Load(name);
    if (model.empty()) {
        state.SkipWithError("body-landmark model not found (scripts/fetch-models)");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = static_cast<int>(state.range(0));
    platform::nn::Interpreter interpreter(model, options);
    const int used[] = {0, 1};
    if (state.range(1)) interpreter.ComputeOnlyOutputs(used);
    interpreter.AllocateTensors();
    std::vector<float> input(256 * 256 * 3, 0.5f), landmarks(195), flag(1);
    for (auto _ : state) {
        interpreter.SetInputTensorData(0, input);
        interpreter.Invoke();
        interpreter.GetOutputTensorData(0, landmarks);
        interpreter.GetOutputTensorData(1, flag);
        benchmark::DoNotOptimize(flag.data());
    }
}
void BM_BodyLandmarksLite(benchmark::State& state) { BM_BodyLandmarks(state, "pose_landmark_lite"); }
void BM_BodyLandmarksFull(benchmark::State& state) { BM_BodyLandmarks(state, "pose_landmark_full"); }

void BM_PalmDetection192Full(benchmark::State& state) {
    const auto model = Load("palm_detection_192_full");
    if (model.empty()) {
        state.SkipWithError("palm_detection_192_full.tflite not found (scripts/fetch-models)");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = 4;
    platform::nn::Interpreter interpreter(model, options);
    interpreter.AllocateTensors();
    std::vector<float> input(192 * 192 * 3, 0.5f), boxes(2016 * 18), scores(2016);
    for (auto _ : state) {
        interpreter.SetInputTensorData(0, input);
        interpreter.Invoke();
        interpreter.GetOutputTensorData(0, boxes);
        interpreter.GetOutputTensorData(1, scores);
        benchmark::DoNotOptimize(scores.data());
    }
}

BENCHMARK(BM_TwoPlayersTrackedLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoPlayersTrackedFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoPlayersTrackedFullOneAfterTheOther)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoPlayersDetectedLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoPlayersDetectedFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PersonDetector)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BodyLandmarksLite)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"threads", "used_heads_only"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BodyLandmarksFull)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"threads", "used_heads_only"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PalmDetection192Full)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
