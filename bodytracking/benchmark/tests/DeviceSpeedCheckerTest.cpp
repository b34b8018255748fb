#include "bodytracking/benchmark/DeviceCompatibilityChecker.h"
#include "bodytracking/benchmark/DeviceSpeedChecker.h"

#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "engine/base/Cancellation.h"
#include "engine/testing/TestEngine.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <set>

namespace Lumo {
namespace {

using Result = PoseDetectionTestResult;
constexpr int32_t kGpu = static_cast<int32_t>(ProcessorType::GPU);
constexpr int32_t kNnapi = static_cast<int32_t>(ProcessorType::NNAPI);

TEST(DeviceSpeedCheckerTest, NeighbourPairingKeepsStableSamples) {
    struct Case {
        std::vector<double> samples;
        std::vector<double> kept;
        double average;
    };
    const std::vector<Case> cases = {
        {{40, 41, 60, 42, 43}, {40, 42}, 41},
        {{30}, {}, 2000},
        {{}, {}, 2000},
        {{10, 15, 20}, {10, 15}, 12.5},  // exactly 5 ms apart is stable
        {{10, 16}, {}, 2000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceSpeedChecker::KeptSamples(c.samples), c.kept);
        EXPECT_DOUBLE_EQ(DeviceSpeedChecker::AverageOfStableSamples(c.samples), c.average);
    }
}

TEST(DeviceSpeedCheckerTest, SpeedLevelBorders) {
    using Level = DeviceSpeedChecker::PoseDetectionSpeedLevel;
    EXPECT_EQ(DeviceSpeedChecker::SpeedLevelFor(std::nullopt), Level::Unknown);
    const std::vector<std::pair<double, Level>> cases = {{4.9, Level::Block}, {5.0, Level::Warn}, {29.9, Level::Warn},
                                                         {30.0, Level::Pass}, {0.5, Level::Block}};
    for (const auto& [fps, level] : cases)
        EXPECT_EQ(DeviceSpeedChecker::SpeedLevelFor(Result{"m", fps, kGpu}), level) << fps;
}

TEST(DeviceSpeedCheckerTest, TheGroupWhoseSlowestIsFastestWinsThenItsSlowestModelAtThirty) {
    struct Case {
        const char* name;
        std::vector<Result> results;
        std::optional<std::string> preferred;
        std::string selected;
        int32_t processor;
    };
    const std::vector<Case> cases = {
        {"none of the winner reaches 30: its fastest",
         {{"a", 12, kGpu}, {"b", 35, kGpu}, {"c", 20, kNnapi}, {"d", 25, kNnapi}}, std::nullopt, "d", kNnapi},
        {"the slowest model still at 30",
         {{"heavy", 31, kGpu}, {"full", 45, kGpu}, {"lite", 80, kGpu}, {"x", 10, kNnapi}}, "heavy", "heavy", kGpu},
        {"equal groups: the one met first in the sorted list", {{"g", 40, kGpu}, {"n", 40, kNnapi}}, "g", "g", kGpu},
        {"a model that could not run takes no part",
         {{"missing", 0, kGpu}, {"full", 33, kGpu}, {"n", 20, kNnapi}}, "full", "full", kGpu},
    };
    for (const Case& c : cases) {
        const auto choice = DeviceSpeedChecker::Choose(c.results);
        EXPECT_EQ(choice.preferred ? std::optional(choice.preferred->modelName) : std::nullopt, c.preferred) << c.name;
        EXPECT_EQ(choice.selected.modelName, c.selected) << c.name;
        EXPECT_EQ(choice.selected.processorType, c.processor) << c.name;
    }
    EXPECT_THROW(DeviceSpeedChecker::Choose({}), std::runtime_error);
    EXPECT_THROW(DeviceSpeedChecker::Choose({{"missing", 0, kGpu}}), std::runtime_error);
}

TEST(DeviceSpeedCheckerTest, ResultTableTruncatesTheRates) {
    EXPECT_EQ(DeviceSpeedChecker::ResultTable({{"top-down:pose_landmark_full", 41.9, kGpu}, {"mnv1_fuse3_256p", 0.5, kNnapi}}),
              "[GPU] top-down:pose_landmark_full - 41fps\n[NNAPI] mnv1_fuse3_256p - 0fps");
}

// A runner that answers at once.
class InstantDetector final : public TrovaPoseDetectorBase {
public:
    InstantDetector() : TrovaPoseDetectorBase({256, 144}) {}
    PoseResult Predict(const cv::Mat&) override { return {}; }
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat>) override { co_return PoseResult{}; }
    void CleanUp() override {}
};

class DeviceBenchmarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/jh-benchmark-test-XXXXXX";
        dataDir_ = mkdtemp(pattern);
        setenv("JH_DATA_DIR", dataDir_.c_str(), 1);
        PoseDetectionEngine::poseDetectorFactory = [this](const PoseDetectorRequest& request) -> std::shared_ptr<TrovaPoseDetectorBase> {
            requests.push_back(request);
            if (request.topDown && request.modelName == "pose_landmark_heavy") throw std::runtime_error("pose_landmark_heavy.tflite is damaged");
            return std::make_shared<InstantDetector>();
        };
        test.LoadScene([](engine::Scene&) {});
    }
    void TearDown() override {
        PoseDetectionEngine::poseDetectorFactory = &PoseDetectionEngine::CreateDefaultPoseDetector;
        std::filesystem::remove_all(dataDir_);
    }
    // Frames until the task ends; its worker-thread steps take real time, so the limit is wall time.
    template <class T>
    bool RunUntilDone(engine::Task<T>& task) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (task.IsPending() && std::chrono::steady_clock::now() < limit) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        return !task.IsPending();
    }
    template <class T>
    T Await(engine::Task<T> task) {
        EXPECT_TRUE(RunUntilDone(task));
        return task.Result();
    }

    engine::testing::TestEngine test;
    std::vector<PoseDetectorRequest> requests;
    std::string dataDir_;
};

TEST_F(DeviceBenchmarkTest, EveryModelIsTimedPerProcessorAndADamagedOneIsReportedWhileTheOthersRun) {
    DeviceSpeedChecker checker(std::make_shared<PoseDetectionConfig>());
    int progressCalls = 0;
    checker.onProgress = [&](const std::vector<Result>& soFar, int planned) {
        ++progressCalls;
        EXPECT_EQ(static_cast<int>(soFar.size()), progressCalls);
        EXPECT_GE(planned, 6);
    };
    const std::vector<Result> results = Await(checker.GetAllAverageFPSForPoseDetection());
    const auto models = DeviceSpeedChecker::ModelsToMeasure();
    ASSERT_EQ(results.size(), models.size() * 2) << "both processors, every model";
    EXPECT_EQ(progressCalls, static_cast<int>(results.size()));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].modelName, models[i % models.size()]);
        EXPECT_EQ(results[i].processorType, i < models.size() ? kGpu : kNnapi);
        if (results[i].modelName == "top-down:pose_landmark_heavy") EXPECT_EQ(results[i].averageFPS, 0.0);
        else EXPECT_GT(results[i].averageFPS, DeviceSpeedChecker::preferredFPS) << results[i].modelName;
    }
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].topDown || requests[0].modelName.find("mnv1") == 0);
    EXPECT_EQ(requests[0].inputSize, cv::Size2d(256, 144));
}

TEST_F(DeviceBenchmarkTest, TheAdjustmentStoresItsChoiceAndMakesItTheDefault) {
    auto config = std::make_shared<PoseDetectionConfig>();
    DeviceSpeedChecker checker(config);
    EXPECT_EQ(DeviceSpeedChecker::GetPoseDetectionSpeedLevel(), DeviceSpeedChecker::PoseDetectionSpeedLevel::Unknown);
    auto adjustment = checker.RunPoseDetectionConfigAdjustment();
    ASSERT_TRUE(RunUntilDone(adjustment));
    adjustment.Result();
    const auto stored = PlayerPrefsStore::poseDetectionTestResultToSelect();
    ASSERT_TRUE(stored);
    // Every instant model reaches 30: the slowest of the winning group is preferred.
    EXPECT_GE(stored->averageFPS, DeviceSpeedChecker::preferredFPS);
    EXPECT_EQ(DeviceSpeedChecker::GetPoseDetectionSpeedLevel(), DeviceSpeedChecker::PoseDetectionSpeedLevel::Pass);
    EXPECT_EQ(config->CurrentProcessorType(), static_cast<ProcessorType>(stored->processorType));
    if (stored->modelName.rfind(DeviceSpeedChecker::kTopDownPrefix, 0) == 0) {
        EXPECT_EQ(config->poseBackend, PoseBackend::TopDown);
        EXPECT_EQ(DeviceSpeedChecker::kTopDownPrefix + config->CurrentTopDownLandmarkModelName(), stored->modelName);
    } else {
        EXPECT_EQ(config->CurrentPoseModelName(), stored->modelName);
    }
}

// The app ending mid-run (the engine's shutdown cancels every wait) ends the benchmark there: no
// further runner is made and nothing is stored, instead of timing on with the engine half gone.
TEST(DeviceBenchmarkShutdownTest, AnAppEndingMidRunStopsTheBenchmarkThere) {
    char pattern[] = "/tmp/jh-benchmark-test-XXXXXX";
    const std::string dataDir = mkdtemp(pattern);
    setenv("JH_DATA_DIR", dataDir.c_str(), 1);
    std::atomic<int> requests{0};
    PoseDetectionEngine::poseDetectorFactory = [&](const PoseDetectorRequest&) -> std::shared_ptr<TrovaPoseDetectorBase> {
        ++requests;
        return std::make_shared<InstantDetector>();
    };
    auto engine = std::make_unique<engine::testing::TestEngine>();
    engine->LoadScene([](engine::Scene&) {});
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(std::nullopt);
    auto checker = std::make_shared<DeviceSpeedChecker>(std::make_shared<PoseDetectionConfig>());
    engine::Task<void> run = checker->RunPoseDetectionConfigAdjustment();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (requests < 2 && run.IsPending() && std::chrono::steady_clock::now() < limit) {
        engine->RunFrames(1);
        std::this_thread::yield();
    }
    ASSERT_TRUE(run.IsPending()) << "the benchmark is still running when the app ends";
    engine.reset();
    const int made = requests;
    EXPECT_FALSE(run.IsPending());
    EXPECT_THROW(run.Result(), engine::OperationCanceledException);
    EXPECT_EQ(requests, made);
    EXPECT_LE(made, 2) << "no runner after the end";
    EXPECT_FALSE(PlayerPrefsStore::poseDetectionTestResultToSelect()) << "a cut-off run stores no choice";
    PoseDetectionEngine::poseDetectorFactory = &PoseDetectionEngine::CreateDefaultPoseDetector;
    std::filesystem::remove_all(dataDir);
}

TEST(DeviceCompatibilityCheckerTest, TheWorseVerdictWinsAndTheApiLevelIsReportedWhenKnown) {
    char pattern[] = "/tmp/jh-compat-test-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    setenv("JH_DATA_DIR", dir.c_str(), 1);
    struct Case {
        std::optional<double> storedFps;
        std::string os;
        DeviceCompatibilityLevel speed, api, overall;
    };
    using L = DeviceCompatibilityLevel;
    const std::vector<Case> cases = {
        {std::nullopt, "Android OS 10 / API-29 (QP1A)", L::Unknown, L::Pass, L::Pass},
        {3.0, "Android OS 10 / API-29 (QP1A)", L::Block, L::Pass, L::Block},
        {3.0, "Android OS 8 / API-26 (x)", L::Block, L::Warn, L::Block},
        {20.0, "Android OS 8 / API-26 (x)", L::Warn, L::Warn, L::Warn},
        {45.0, "Linux 6.1.0-13-amd64", L::Pass, L::Unknown, L::Pass},
        {std::nullopt, "Linux 6.1.0-13-amd64", L::Unknown, L::Unknown, L::Unknown},
    };
    for (const Case& c : cases) {
        PlayerPrefsStore::SetPoseDetectionTestResultToSelect(
            c.storedFps ? std::optional(Result{"m", *c.storedFps, kGpu}) : std::nullopt);
        DeviceCompatibilityChecker checker(c.os);
        EXPECT_EQ(checker.poseDetectionSpeedLevel(), c.speed) << c.os;
        EXPECT_EQ(checker.androidAPILevelCompatibility(), c.api) << c.os;
        EXPECT_EQ(checker.overallCompatibilityLevel(), c.overall) << c.os;
    }
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(std::nullopt);
    DeviceCompatibilityChecker android("Android OS 8 / API-26 (x)");
    EXPECT_EQ(android.analyticsProperties().json().dump(),
              R"({"overall_level":"Warn","pose_detection_speed_level":"Unknown","android_api_level_compatibility":"Warn",)"
              R"("android_device_api_level":26,"android_target_api_level":29})");
    DeviceCompatibilityChecker linux("Linux 6.1.0");
    EXPECT_FALSE(linux.analyticsProperties().json().contains("android_device_api_level"));
    // Computed once: a later stored choice does not change a checker's verdict.
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(Result{"m", 1.0, kGpu});
    EXPECT_EQ(linux.poseDetectionSpeedLevel(), L::Unknown);
    EXPECT_EQ(DeviceCompatibilityChecker("Linux").poseDetectionSpeedLevel(), L::Block);
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(std::nullopt);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Lumo
