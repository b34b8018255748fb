// The top-down pose runner's two-player step at 4 interpreter threads, in milliseconds per
// frame: with both people tracked (two body-landmark runs and the node mapping; every 15th frame
// the detector checks a region the landmark network is unsure of) and with the person detector
// run first (tracking lost), for the lite and the full landmark models; and the palm-detection
// network in the same run for comparison. The per-frame cases report the mean frame
// (ms_per_frame), its 95th percentile (p95_ms) and the worst frame (worst_ms): the mean hides the
// frames that run the detector. Reads assets/mlModels and the photograph messi5.jpg of Debian's
// opencv-doc (two copies side by side make the two players).
// Also, on stills of Debian's opencv-doc pictures with two slots: the per-frame cost with one
// person (one slot free) and with two people tracked, at the engine's process sizes; the jitter of
// a still player's nodes at the picture's own size; and the lag of the landmark filter.
// Run from the repository root or set JH_SOURCE_DIR.

#include "bench/FrameTimes.h"
#include "bodytracking/detection/TopDownTrovaPoseDetector.h"
#include "platform/nn/Interpreter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

constexpr const char* kPhotoFolder = "/usr/share/doc/opencv-doc/examples/data/";

cv::Mat Photo(const std::string& name) {
    const cv::Mat photo = cv::imread(std::string(kPhotoFolder) + name);
    if (photo.empty()) return {};
    cv::Mat rgba;
    cv::cvtColor(photo, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

// The picture as a still camera gives it at a process size: cropped centrally to the size's
// aspect ratio, then scaled; an empty size keeps the picture as it is.
cv::Mat StillFrame(const cv::Mat& picture, cv::Size size) {
    if (picture.empty() || size.empty()) return picture;
    const double ratio = static_cast<double>(size.width) / size.height;
    cv::Rect crop(0, 0, picture.cols, picture.rows);
    if (picture.cols > picture.rows * ratio) {
        crop.width = static_cast<int>(std::lround(picture.rows * ratio));
        crop.x = (picture.cols - crop.width) / 2;
    } else {
        crop.height = static_cast<int>(std::lround(picture.cols / ratio));
        crop.y = (picture.rows - crop.height) / 2;
    }
    cv::Mat frame;
    cv::resize(picture(crop), frame, size, 0, 0, cv::INTER_AREA);
    return frame;
}

// The photographed player twice, side by side, the second mirrored, at a process size.
cv::Mat TwoPeopleFrame(cv::Size size) {
    const cv::Mat photo = Photo("messi5.jpg");
    if (photo.empty()) return {};
    cv::Mat mirrored, pair;
    cv::flip(photo, mirrored, 1);
    cv::hconcat(photo, mirrored, pair);
    cv::Mat frame(size, CV_8UC4, cv::Scalar(40, 40, 40, 255));
    const int height = size.width * pair.rows / pair.cols;
    cv::Mat scaled;
    cv::resize(pair, scaled, cv::Size(size.width, height), 0, 0, cv::INTER_AREA);
    scaled.copyTo(frame(cv::Rect(0, (size.height - height) / 2, size.width, height)));
    return frame;
}

const cv::Size kProcessSizes[] = {{256, 144}, {640, 360}, {1280, 720}};

// The steady per-frame cost on a still with two slots: one person (messi5.jpg, so one slot stays
// free) or two people tracked (range 1 = 1). Range 0 picks the process size.
void StillTwoSlots(benchmark::State& state) {
    const cv::Size size = kProcessSizes[state.range(0)];
    const bool twoPeople = state.range(1) != 0;
    const auto detectorModel = Load(Lumo::TopDownTrovaPoseDetector::kDetectorModelName);
    const auto landmarks = Load("pose_landmark_full");
    const cv::Mat frame = twoPeople ? TwoPeopleFrame(size) : StillFrame(Photo("messi5.jpg"), size);
    if (detectorModel.empty() || landmarks.empty() || frame.empty()) {
        state.SkipWithError("models (scripts/fetch-models) or messi5.jpg (opencv-doc) missing");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = 4;
    Lumo::TopDownTrovaPoseDetector runner(cv::Size2d(size.width, size.height), detectorModel, landmarks, options,
                                          "pose_landmark_full", 2);
    double time = 0;
    for (int i = 0; i < 30; ++i) runner.Predict(frame, time += 1.0 / 30);
    if (runner.regions.size() != (twoPeople ? 2u : 1u)) {
        state.SkipWithError("the people of the picture were not tracked");
        return;
    }
    const std::int64_t runsBefore = runner.detectorRuns;
    std::size_t poses = 0;
    jhbench::FrameTimes frames;
    for (auto _ : state) {
        const auto frameStart = jhbench::FrameTimes::Clock::now();
        poses += runner.Predict(frame, time += 1.0 / 30).poses.size();
        frames.Add(jhbench::FrameTimes::Clock::now() - frameStart);
    }
    frames.Report(state);
    state.counters["poses_per_frame"] = benchmark::Counter(static_cast<double>(poses), benchmark::Counter::kAvgIterations);
    state.counters["detector_runs_per_frame"] =
        benchmark::Counter(static_cast<double>(runner.detectorRuns - runsBefore), benchmark::Counter::kAvgIterations);
}

// Jitter on a still at the picture's own size: the standard deviation (pixels, of the distance
// from the mean position) of the nose, wrists and ankles over frames 5 to 30 of one player,
// the largest and the mean of the five: of the pose's nodes, whole pixels as the games get them
// (a node on a pixel border that flips in a third of the frames alone gives 0.47), and of the
// filtered landmarks they are taken from, in fractions of a pixel (landmark_stddev_px_*). Range 0: 0 messi5.jpg, 1 basketball1.png (the player on
// the left).
void StillJitter(benchmark::State& state) {
    const char* name = state.range(0) == 0 ? "messi5.jpg" : "basketball1.png";
    const auto detectorModel = Load(Lumo::TopDownTrovaPoseDetector::kDetectorModelName);
    const auto landmarks = Load("pose_landmark_full");
    const cv::Mat frame = Photo(name);
    if (detectorModel.empty() || landmarks.empty() || frame.empty()) {
        state.SkipWithError("models (scripts/fetch-models) or the picture (opencv-doc) missing");
        return;
    }
    platform::nn::InterpreterOptions options;
    options.threads = 4;
    const int nodes[] = {0, 4, 7, 10, 13};         // nose, wrists, ankles
    const int bodyLandmarks[] = {0, 15, 16, 27, 28};  // the same points among the 33 landmarks
    // The largest and the mean standard deviation of the tracks.
    const auto deviations = [](const std::vector<std::vector<cv::Point2d>>& tracks) {
        double largest = 0, mean = 0;
        for (const auto& points : tracks) {
            if (points.empty()) continue;
            cv::Point2d centre;
            for (const auto& p : points) centre += p;
            centre *= 1.0 / static_cast<double>(points.size());
            double variance = 0;
            for (const auto& p : points) variance += (p - centre).dot(p - centre);
            const double deviation = std::sqrt(variance / static_cast<double>(points.size()));
            largest = std::max(largest, deviation);
            mean += deviation / static_cast<double>(tracks.size());
        }
        return std::pair{largest, mean};
    };
    std::pair<double, double> nodeDeviation, landmarkDeviation;
    double frames = 0;
    for (auto _ : state) {
        Lumo::TopDownTrovaPoseDetector runner(cv::Size2d(frame.cols, frame.rows), detectorModel, landmarks, options,
                                              "pose_landmark_full", 2);
        std::vector<std::vector<cv::Point2d>> track(std::size(nodes)), landmarkTrack(std::size(bodyLandmarks));
        double time = 0;
        for (int f = 0; f <= 30; ++f) {
            const auto result = runner.Predict(frame, time += 1.0 / 30);
            if (f < 5) continue;
            // The leftmost pose: the player of messi5.jpg, the ball player of basketball1.png.
            const Lumo::Pose* pose = nullptr;
            for (const auto& p : result.poses)
                if (!pose || p->Chest().x < pose->Chest().x) pose = p.get();
            if (!pose) continue;
            ++frames;
            for (std::size_t n = 0; n < std::size(nodes); ++n)
                track[n].emplace_back(pose->nodes[nodes[n]]->x, pose->nodes[nodes[n]]->y);
            // The same player's region: the tracked one nearest the pose's chest.
            const Lumo::TopDownTrovaPoseDetector::Region* region = nullptr;
            const cv::Point2f chest(static_cast<float>(pose->Chest().x), static_cast<float>(pose->Chest().y));
            for (const auto& r : runner.regions) {
                if (r.landmarks.empty()) continue;
                if (!region || cv::norm(r.center - chest) < cv::norm(region->center - chest)) region = &r;
            }
            if (!region) continue;
            for (std::size_t n = 0; n < std::size(bodyLandmarks); ++n)
                landmarkTrack[n].emplace_back(region->landmarks[static_cast<std::size_t>(bodyLandmarks[n])]);
        }
        nodeDeviation = deviations(track);
        landmarkDeviation = deviations(landmarkTrack);
    }
    state.counters["stddev_px_max"] = nodeDeviation.first;
    state.counters["stddev_px_mean"] = nodeDeviation.second;
    state.counters["landmark_stddev_px_max"] = landmarkDeviation.first;
    state.counters["landmark_stddev_px_mean"] = landmarkDeviation.second;
    state.counters["frames_with_pose"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

// The lag the landmark filter (the runner's body-landmark settings) adds to a point on a
// 300-pixel person at 30 frames a second, in frames: moving steadily at range(0) / 10 person
// sizes a second (steady_lag_frames, after two seconds), and waving at 1 Hz with an amplitude of
// a third of the person (wave_lag_frames: the delay that best lines the output up with the
// input over the second and third seconds).
void FilterLag(benchmark::State& state) {
    const float speed = static_cast<float>(state.range(0)) / 10;
    constexpr float kPerson = 300.0f;
    constexpr double kFrame = 1.0 / 30;
    double steadyLag = 0, waveLag = 0;
    for (auto _ : state) {
        Lumo::TopDownTrovaPoseDetector::Region region;
        std::vector<cv::Point2f> points(Lumo::TopDownTrovaPoseDetector::kBodyLandmarkCount);
        float value = 0, out = 0;
        for (int f = 0; f <= 60; ++f) {
            value = f * speed * kPerson * static_cast<float>(kFrame);
            points[0].x = value;
            out = region.landmarkFilter.Apply(f * kFrame, points, kPerson)[0].x;
        }
        steadyLag = speed > 0 ? (value - out) / (speed * kPerson * kFrame) : 0;

        Lumo::TopDownTrovaPoseDetector::Region waving;
        std::vector<double> in, filtered;
        for (int f = 0; f < 90; ++f) {
            points[0].x = kPerson / 3 * static_cast<float>(std::sin(2 * 3.14159265358979 * f * kFrame));
            in.push_back(points[0].x);
            filtered.push_back(waving.landmarkFilter.Apply(f * kFrame, points, kPerson)[0].x);
        }
        double best = 1e300;
        for (double delay = 0; delay <= 5; delay += 0.05) {
            double error = 0;
            for (int f = 30; f < 90; ++f) {
                const double shifted = kPerson / 3 * std::sin(2 * 3.14159265358979 * (f - delay) * kFrame);
                error += (filtered[f] - shifted) * (filtered[f] - shifted);
            }
            if (error < best) best = error, waveLag = delay;
        }
    }
    state.counters["steady_lag_frames"] = steadyLag;
    state.counters["wave_lag_frames"] = waveLag;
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
    const std::int64_t runsBefore = runner.detectorRuns;
    std::size_t poses = 0;
    jhbench::FrameTimes frames;
    for (auto _ : state) {
        if (detectEveryFrame) runner.regions.clear();
        const auto frameStart = jhbench::FrameTimes::Clock::now();
        poses += runner.Predict(frame).poses.size();
        frames.Add(jhbench::FrameTimes::Clock::now() - frameStart);
        if (runner.regions.size() < 2) runner.regions = tracked;
    }
    frames.Report(state);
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
BENCHMARK(BM_PersonDetector)->Arg(1)->Arg(2)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BodyLandmarksLite)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"threads", "used_heads_only"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BodyLandmarksFull)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"threads", "used_heads_only"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StillTwoSlots)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"size", "two_people"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StillJitter)->Arg(0)->Arg(1)->ArgName("picture")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterLag)->Arg(1)->Arg(5)->Arg(10)->Arg(30)->ArgName("speed_x10")->Iterations(1);
BENCHMARK(BM_PalmDetection192Full)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
