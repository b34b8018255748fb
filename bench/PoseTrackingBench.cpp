// Cost per pose detection of the pose engine's own work for a 256x144 process frame with two
// players, with a runner that returns its poses at once (no network): the frame copy, the pose
// measurements (on a worker in the game), player tracking, depth and the announcement.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/pose/PoseUtils.h"
#include "engine/testing/TestEngine.h"

namespace {

// The offsets are measured from the chest and multiplied by ppi to give pixels, with fractions cut
// off. For a chest at (77, 48) and ppi 1.7, the offset (-4.5, 50) lands on (69, 133), still inside
// a frame 144 rows high. The table has 18 rows, so nodeNumber must not exceed that.
std::shared_ptr<Lumo::Pose> StandingPose(double chestX, double chestY, double ppi) {
    static const double kOffsets[18][2] = {
        {0, -8},   {0, 0},    {-6.5, 0.5}, {-7.5, 11}, {-8, 21},  {6.5, 0.5}, {7.5, 11}, {8, 21},   {-4, 19.6},
        {-4.5, 35}, {-4.5, 50}, {4, 19.6},  {4.5, 35},  {4.5, 50}, {-1.3, -9.8}, {1.3, -9.8}, {-3.9, -8.3}, {3.9, -8.3}};
    auto pose = Lumo::PoseUtils::NewPose();
    for (int i = 0; i < Lumo::Pose::nodeNumber; ++i) {
        pose->nodes[i]->x = static_cast<int>(chestX + kOffsets[i][0] * ppi);
        pose->nodes[i]->y = static_cast<int>(chestY + kOffsets[i][1] * ppi);
        pose->nodes[i]->confidence = 0.9f;
        pose->nodes[i]->isDetected = true;
    }
    return pose;
}

class InstantRunner : public Lumo::TrovaPoseDetectorBase {
public:
    InstantRunner() : TrovaPoseDetectorBase({256, 144}) {}
    // The image is ignored. Fresh poses are made on every call, so changes made to earlier ones
    // cannot carry over, but building them counts towards the measured time.
    Lumo::PoseResult Predict(const cv::Mat&) override {
        Lumo::PoseResult result;
        result.poses = {StandingPose(77, 48, 1.7), StandingPose(179, 48, 1.7)};
        return result;
    }
    // There is no co_await in the body, so once started it runs Predict straight through without
    // suspending.
    engine::Task<Lumo::PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override { co_return Predict(*frame); }
    void CleanUp() override {}
};

void BM_PoseEngineDetectionWithoutInference(benchmark::State& state) {
    // Declared before the engine and therefore destroyed after it.
    engine::testing::TestEngine test;
    // The factory is static and shared by the whole process, so it is replaced before the engine
    // is constructed and put back at the end.
    Lumo::PoseDetectionEngine::poseDetectorFactory = [](const Lumo::PoseDetectorRequest&) {
        return std::make_shared<InstantRunner>();
    };
    auto config = std::make_shared<Lumo::PoseDetectionConfig>();
    config->autoModelSelection = false;
    config->autoProcessorSelection = false;
    Lumo::PoseDetectionEngine engine(256.0 / 144.0, config, nullptr, 0, 2, std::nullopt, true, false, Lumo::ModelPreference::Accurate);
    // cv::Mat takes rows before columns, so this is 256 wide and 144 high, the size given to the
    // runner.
    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    int announced = 0;
    engine.capturePoseDetection.Add([&](std::shared_ptr<Lumo::PoseDetection>) { ++announced; });
    double frameTime = 1.0;
    for (auto _ : state) {
        // Each pass is a new frame 0.05 s after the last, starting at 1.05, although the image and
        // the poses stay the same.
        frameTime += 0.05;
        engine.Process(frame, frameTime, 0, false, false, true, false);
    }
    benchmark::DoNotOptimize(announced);
    Lumo::PoseDetectionEngine::poseDetectorFactory = &Lumo::PoseDetectionEngine::CreateDefaultPoseDetector;
}
BENCHMARK(BM_PoseEngineDetectionWithoutInference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
