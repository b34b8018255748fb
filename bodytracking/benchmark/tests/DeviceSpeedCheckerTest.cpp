/*
 * Tests the speed benchmark from its arithmetic up to whole runs, and the compatibility verdict
 * built on its stored result. The pure parts (sample pairing, level borders, choice, table) are
 * checked with fixed numbers. The whole runs replace PoseDetectionEngine::poseDetectorFactory with
 * detectors that answer at once, and drive the test engine frame by frame until the task ends.
 * That factory, the environment variables and the stored choice are shared by the whole process,
 * so tests that change them set up their own state first and put the factory back afterwards. One
 * test uses the real landmark models and the bundled photograph.
 */
#include "bodytracking/benchmark/DeviceCompatibilityChecker.h"
#include "bodytracking/benchmark/DeviceSpeedChecker.h"

#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "engine/base/Cancellation.h"
#include "engine/testing/Requirements.h"
#include "engine/testing/TestEngine.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Lumo {
namespace {

using Result = PoseDetectionTestResult;
// Results carry the processor as a plain int32_t, so the enum values are converted once here.
constexpr int32_t kGpu = static_cast<int32_t>(ProcessorType::GPU);
constexpr int32_t kNnapi = static_cast<int32_t>(ProcessorType::NNAPI);

TEST(DeviceSpeedCheckerTest, NeighbourPairingKeepsStableSamples) {
    struct Case {
        std::vector<double> samples;
        std::vector<double> kept;
        double average;
    };
    // In the first case 40 is 1 ms from 41 and is kept, 41 is 19 ms from 60 and is dropped, 60 is
    // 18 ms from 42 and is dropped, and 42 is 1 ms from 43 and is kept. The last sample has no
    // successor, so 43 is never kept itself. The mean is (40 + 42) / 2 = 41. A single sample
    // therefore keeps nothing and gives the 2000 ms fallback.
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
    // Both borders belong to the better level: exactly 5 fps is already Warn and exactly 30 fps is
    // already Pass.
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
    // In the first case the GPU has the fastest single model (35), but its slowest is 12 against
    // 20 for NNAPI, so NNAPI wins. Neither of its models reaches 30, so preferred stays empty and
    // the faster one, d at 25, is selected. In the last case the 0 fps row must be dropped before
    // groups are compared; otherwise the GPU's slowest would be 0 and NNAPI would win with 20.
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
    // A list holding only 0 fps rows counts as empty: with no model that ran there is nothing to
    // select, and both calls throw.
    EXPECT_THROW(DeviceSpeedChecker::Choose({}), std::runtime_error);
    EXPECT_THROW(DeviceSpeedChecker::Choose({{"missing", 0, kGpu}}), std::runtime_error);
}

TEST(DeviceSpeedCheckerTest, ResultTableTruncatesTheRates) {
    // Rates are cut, not rounded: 41.9 prints as 41 and 0.5 as 0. Lines are joined by a newline,
    // with none after the last.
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

// A runner that answers at once and notes what each run was given.
class RecordingDetector final : public TrovaPoseDetectorBase {
public:
    RecordingDetector() : TrovaPoseDetectorBase({256, 144}) {}
    // The mean of channel 1, green in an RGBA frame, rounded to a whole number, serves as a
    // fingerprint of the frame. A test can then tell the photograph from a black frame without
    // keeping the pixels.
    PoseResult Predict(const cv::Mat& frame) override {
        std::lock_guard lock(mutex);
        events.push_back(fmt::format("run {:.0f}", cv::mean(frame)[1]));
        return {};
    }
    // Goes through Predict so that a run is noted the same way whichever entry point the benchmark
    // uses.
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override { co_return Predict(*frame); }
    void CleanUp() override {}
    void ResetTracking() override {
        std::lock_guard lock(mutex);
        events.push_back("reset");
    }
    // Guards events, since the benchmark does its work on a worker thread while the test lives on
    // the main one.
    std::mutex mutex;
    std::vector<std::string> events;
};

// Gives each test a new data directory, a running engine with an empty scene, and a factory that
// records every request. The factory fails for the heavy top-down model and hands out an instant
// detector for the rest, so each test here also covers one model that cannot be made.
class DeviceBenchmarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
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
        // The factory is static and the one set above captures this fixture, so it has to be
        // replaced before the fixture is destroyed.
        PoseDetectionEngine::poseDetectorFactory = &PoseDetectionEngine::CreateDefaultPoseDetector;
        std::filesystem::remove_all(dataDir_);
    }
    // Frames until the task ends; its worker-thread steps take real time, so the limit is wall time.
    template <class T>
    bool RunUntilDone(engine::Task<T>& task) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (task.IsPending() && std::chrono::steady_clock::now() < limit) {
            // The task completes on the main thread, so it can only finish while frames are being
            // run; sleeping here alone would never end it.
            test.RunFrames(1);
            std::this_thread::yield();
        }
        return !task.IsPending();
    }
    template <class T>
    T Await(engine::Task<T> task) {
        EXPECT_TRUE(RunUntilDone(task));
        // Result rethrows whatever the task threw, so a failed benchmark fails the test at this
        // point.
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
        // The callback comes once per finished model with the list so far, so the list's length
        // equals the number of calls. A model that could not be made counts as well.
        EXPECT_EQ(static_cast<int>(soFar.size()), progressCalls);
        // Three top-down models on two processors make six, whatever bottom-up files are present.
        EXPECT_GE(planned, 6);
    };
    const std::vector<Result> results = Await(checker.GetAllAverageFPSForPoseDetection());
    const auto models = DeviceSpeedChecker::ModelsToMeasure();
    ASSERT_EQ(results.size(), models.size() * 2) << "both processors, every model";
    EXPECT_EQ(progressCalls, static_cast<int>(results.size()));
    for (size_t i = 0; i < results.size(); ++i) {
        // Results come as one full pass over the models per processor, GPU first. With 3 models,
        // index 4 is model 4 % 3 = 1 in the second, NNAPI pass.
        EXPECT_EQ(results[i].modelName, models[i % models.size()]);
        EXPECT_EQ(results[i].processorType, i < models.size() ? kGpu : kNnapi);
        // The heavy model's factory call throws, which leaves a row of 0 fps. The others answer at
        // once, so they must land well above 30 fps.
        if (results[i].modelName == "top-down:pose_landmark_heavy") EXPECT_EQ(results[i].averageFPS, 0.0);
        else EXPECT_GT(results[i].averageFPS, DeviceSpeedChecker::preferredFPS) << results[i].modelName;
    }
    ASSERT_FALSE(requests.empty());
    // Which model comes first depends on the bottom-up files present: either one of those networks
    // or, without them, a top-down model.
    EXPECT_TRUE(requests[0].topDown || requests[0].modelName.find("mnv1") == 0);
    EXPECT_EQ(requests[0].inputSize, cv::Size2d(256, 144));
}

// Every timed run is the step on a frame with people: the bundled photograph, and tracking
// forgotten first so the person detector runs each time.
TEST_F(DeviceBenchmarkTest, EachRunForgetsTheTrackingAndTimesThePhotographOfPeople) {
    // One detector serves every request, so its event list covers the whole measurement in order.
    auto detector = std::make_shared<RecordingDetector>();
    PoseDetectionEngine::poseDetectorFactory = [&](const PoseDetectorRequest&) -> std::shared_ptr<TrovaPoseDetectorBase> {
        return detector;
    };
    DeviceSpeedChecker checker(std::make_shared<PoseDetectionConfig>());
    Await(checker.AverageTimeNeededForPoseDetectionMs("top-down:pose_landmark_lite", ProcessorType::GPU, 3));
    // The expected fingerprint comes from the same picture at the detector's input size, 256 x
    // 144, so it holds even if the photograph is replaced.
    const std::string run = fmt::format("run {:.0f}", cv::mean(*DeviceSpeedChecker::TestFrame({256, 144}))[1]);
    // Three runs must give exactly three reset and run pairs. A reset made only once, or an extra
    // warm-up run, would change the list.
    EXPECT_EQ(detector->events, (std::vector<std::string>{"reset", run, "reset", run, "reset", run}));
    // Without this the comparison above would also pass if the expected and the timed frame were
    // both black.
    EXPECT_NE(run, "run 0") << "not a black frame";
}

// A processor's models are timed lightest first, so that skipping the rest after one below 5 fps
// skips only heavier ones.
TEST(DeviceSpeedCheckerTest, TopDownModelsAreTimedLightestFirst) {
    // Only the top-down names are compared, because the bottom-up part of the list varies with the
    // files present.
    std::vector<std::string> topDown;
    for (const std::string& model : DeviceSpeedChecker::ModelsToMeasure())
        if (model.rfind(DeviceSpeedChecker::kTopDownPrefix, 0) == 0) topDown.push_back(model);
    EXPECT_EQ(topDown, (std::vector<std::string>{"top-down:pose_landmark_lite", "top-down:pose_landmark_full",
                                                 "top-down:pose_landmark_heavy"}));
}

TEST(DeviceSpeedCheckerTestFrame, ThePhotographFitsWholeCentredOnBlack) {
    // 640 x 480 into 256 x 144: 192 x 144 in the middle, black bars of 32 columns either side.
    const std::shared_ptr<cv::Mat> frame = DeviceSpeedChecker::TestFrame({256, 144});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), cv::Size(256, 144));
    EXPECT_EQ(frame->type(), CV_8UC4);
    // The scale is the smaller of 256 / 640 = 0.4 and 144 / 480 = 0.3. At 0.3 the picture covers
    // columns 32 to 223, so the right bar starts at 32 + 192 = 224.
    const cv::Scalar leftBar = cv::mean((*frame)(cv::Rect(0, 0, 32, 144)));
    const cv::Scalar rightBar = cv::mean((*frame)(cv::Rect(224, 0, 32, 144)));
    const cv::Scalar picture = cv::mean((*frame)(cv::Rect(32, 0, 192, 144)));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(leftBar[c], 0.0) << c;
        EXPECT_EQ(rightBar[c], 0.0) << c;
        EXPECT_GT(picture[c], 60.0) << c << ": the photograph (a light office wall)";
    }
    // A mean of 255 is possible only if every pixel has full alpha, so this covers the black bars
    // as well as the picture.
    EXPECT_EQ(cv::mean(*frame)[3], 255.0) << "opaque";
}

TEST(DeviceSpeedCheckerTestFrame, WithoutThePictureNoModelIsTimed) {
    char pattern[] = "/tmp/jh-benchmark-assets-XXXXXX";
    const std::string assets = mkdtemp(pattern);
    // Points the assets folder at an empty directory, so the picture cannot be found. TestFrame is
    // tried directly first, then through a whole measurement.
    setenv("JH_ASSETS_DIR", assets.c_str(), 1);
    EXPECT_THROW(DeviceSpeedChecker::TestFrame({256, 144}), std::runtime_error);
    engine::testing::TestEngine test;
    test.LoadScene([](engine::Scene&) {});
    std::atomic<int> runs{0};
    PoseDetectionEngine::poseDetectorFactory = [&](const PoseDetectorRequest&) -> std::shared_ptr<TrovaPoseDetectorBase> {
        ++runs;
        return std::make_shared<InstantDetector>();
    };
    DeviceSpeedChecker checker(std::make_shared<PoseDetectionConfig>());
    auto task = checker.AverageTimeNeededForPoseDetectionMs("top-down:pose_landmark_lite", ProcessorType::GPU, 2);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (task.IsPending() && std::chrono::steady_clock::now() < limit) test.RunFrames(1);
    ASSERT_FALSE(task.IsPending());
    // The missing picture has to surface as an exception from the task. Falling back to an average
    // such as 2000 ms would look like a very slow model.
    EXPECT_THROW(task.Result(), std::exception) << "a model timed on no picture would get a misleading row";
    unsetenv("JH_ASSETS_DIR");
    std::filesystem::remove_all(assets);
    // The replaced factory holds a reference to a local of this test, so it must not stay
    // installed after the return.
    PoseDetectionEngine::poseDetectorFactory = &PoseDetectionEngine::CreateDefaultPoseDetector;
}

// With the published models: every timed run on the photograph finds a person and runs the
// landmark network on them.
TEST(DeviceSpeedCheckerRealModels, TheTimedStepFindsThePeopleInThePhotograph) {
    for (const std::string model : {"pose_landmark_lite", "pose_landmark_full", "pose_landmark_heavy"}) {
        SCOPED_TRACE(model);
        PoseDetectorRequest request;
        request.inputSize = cv::Size2d(256, 144);
        request.processorType = ProcessorType::GPU;
        request.modelName = model;
        request.topDown = true;
        request.numOfPlayers = 1;  // as the speed test asks
        std::shared_ptr<TrovaPoseDetectorBase> detector;
        try {
            // Calls the default factory function directly, so a detector installed by another test
            // cannot stand in for the real model.
            detector = PoseDetectionEngine::CreateDefaultPoseDetector(request);
        } catch (const std::exception& e) {
            JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", model << " cannot be loaded (scripts/fetch-models): " << e.what());
        }
        ASSERT_NE(detector, nullptr);
        const auto frame = DeviceSpeedChecker::TestFrame({256, 144});
        // Matches the timed step, which also forgets the tracking before it predicts.
        detector->ResetTracking();
        // The photograph shows two people, but the request asks for one player, so exactly one
        // pose is expected.
        EXPECT_EQ(detector->Predict(*frame).poses.size(), 1u) << "a person found and measured by the landmark network";
    }
}

TEST_F(DeviceBenchmarkTest, TheAdjustmentStoresItsChoiceAndMakesItTheDefault) {
    auto config = std::make_shared<PoseDetectionConfig>();
    DeviceSpeedChecker checker(config);
    // Nothing has been stored yet, and a missing choice reads as Unknown. This shows that the
    // level checked further down comes from this adjustment.
    EXPECT_EQ(DeviceSpeedChecker::GetPoseDetectionSpeedLevel(), DeviceSpeedChecker::PoseDetectionSpeedLevel::Unknown);
    auto adjustment = checker.RunPoseDetectionConfigAdjustment();
    ASSERT_TRUE(RunUntilDone(adjustment));
    // The task returns no value; Result is called so that an exception inside the adjustment fails
    // the test here.
    adjustment.Result();
    const auto stored = PlayerPrefsStore::poseDetectionTestResultToSelect();
    ASSERT_TRUE(stored);
    // Every instant model reaches 30: the slowest of the winning group is preferred.
    EXPECT_GE(stored->averageFPS, DeviceSpeedChecker::preferredFPS);
    // The level is read back through the preferences, which ties the stored rate to the 30 fps
    // border.
    EXPECT_EQ(DeviceSpeedChecker::GetPoseDetectionSpeedLevel(), DeviceSpeedChecker::PoseDetectionSpeedLevel::Pass);
    EXPECT_EQ(config->CurrentProcessorType(), static_cast<ProcessorType>(stored->processorType));
    // Which model wins depends on real timings, so both kinds of winner are handled. A top-down
    // name carries the prefix only in the stored result; the configuration holds the bare model
    // name, so the prefix is put back for the comparison.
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
    // Atomic because the factory may be called away from the main thread, while the loop below
    // reads the count there.
    std::atomic<int> requests{0};
    PoseDetectionEngine::poseDetectorFactory = [&](const PoseDetectorRequest&) -> std::shared_ptr<TrovaPoseDetectorBase> {
        ++requests;
        return std::make_shared<InstantDetector>();
    };
    // Held by pointer so that the engine can be destroyed in the middle of the test, as happens
    // when the app ends.
    auto engine = std::make_unique<engine::testing::TestEngine>();
    engine->LoadScene([](engine::Scene&) {});
    // Clears the stored choice first, so that finding none at the end says something about this
    // run.
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(std::nullopt);
    auto checker = std::make_shared<DeviceSpeedChecker>(std::make_shared<PoseDetectionConfig>());
    engine::Task<void> run = checker->RunPoseDetectionConfigAdjustment();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Stops once the second runner has been asked for. At least six measurements are planned, so
    // the run is then truly in the middle.
    while (requests < 2 && run.IsPending() && std::chrono::steady_clock::now() < limit) {
        engine->RunFrames(1);
        std::this_thread::yield();
    }
    ASSERT_TRUE(run.IsPending()) << "the benchmark is still running when the app ends";
    engine.reset();
    const int made = requests;
    // No frame runs after the engine is gone, so the shutdown itself must have ended the task
    // rather than left it waiting.
    EXPECT_FALSE(run.IsPending());
    // The cancellation must reach the caller as its own exception type; the speed test screen
    // relies on that to tell the app's end from a failure.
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
    // Unknown gives way to any known verdict: no stored rate with API 29 gives Pass overall.
    // Between two known verdicts the worse wins: 3 fps is below 5 and gives Block, which stands
    // against both Pass and Warn. An operating system string without an API level leaves that part
    // Unknown, so 45 fps alone decides for Pass.
    const std::vector<Case> cases = {
        {std::nullopt, "Android OS 10 / API-29 (QP1A)", L::Unknown, L::Pass, L::Pass},
        {3.0, "Android OS 10 / API-29 (QP1A)", L::Block, L::Pass, L::Block},
        {3.0, "Android OS 8 / API-26 (x)", L::Block, L::Warn, L::Block},
        {20.0, "Android OS 8 / API-26 (x)", L::Warn, L::Warn, L::Warn},
        {45.0, "Linux 6.1.0-13-amd64", L::Pass, L::Unknown, L::Pass},
        {std::nullopt, "Linux 6.1.0-13-amd64", L::Unknown, L::Unknown, L::Unknown},
    };
    for (const Case& c : cases) {
        // The rate is stored before the checker is made, because a checker keeps the verdict it
        // has once worked out.
        PlayerPrefsStore::SetPoseDetectionTestResultToSelect(
            c.storedFps ? std::optional(Result{"m", *c.storedFps, kGpu}) : std::nullopt);
        DeviceCompatibilityChecker checker(c.os);
        EXPECT_EQ(checker.poseDetectionSpeedLevel(), c.speed) << c.os;
        EXPECT_EQ(checker.androidAPILevelCompatibility(), c.api) << c.os;
        EXPECT_EQ(checker.overallCompatibilityLevel(), c.overall) << c.os;
    }
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(std::nullopt);
    DeviceCompatibilityChecker android("Android OS 8 / API-26 (x)");
    // The whole text is compared, so key names and their order are fixed too. The device level 26
    // is taken from "API-26" in the string; it lies below the target of 29, hence Warn.
    EXPECT_EQ(android.analyticsProperties().json().dump(),
              R"({"overall_level":"Warn","pose_detection_speed_level":"Unknown","android_api_level_compatibility":"Warn",)"
              R"("android_device_api_level":26,"android_target_api_level":29})");
    DeviceCompatibilityChecker linux("Linux 6.1.0");
    // With no known API level the key is left out altogether, not sent as null or zero.
    EXPECT_FALSE(linux.analyticsProperties().json().contains("android_device_api_level"));
    // Computed once: a later stored choice does not change a checker's verdict.
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(Result{"m", 1.0, kGpu});
    // This checker has already worked out its levels, so the new rate of 1 fps leaves it at
    // Unknown. The one made on the next line sees that rate and reports Block.
    EXPECT_EQ(linux.poseDetectionSpeedLevel(), L::Unknown);
    EXPECT_EQ(DeviceCompatibilityChecker("Linux").poseDetectionSpeedLevel(), L::Block);
    // Leaves no stored choice behind, since the preferences outlive this test within the process.
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(std::nullopt);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Lumo
