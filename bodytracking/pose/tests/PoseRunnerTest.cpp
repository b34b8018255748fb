/*
 * Runs the pose detectors end to end on a tiny generated model whose outputs are the maps of two
 * known people. Most tests write that model into a temporary assets folder, construct a detector
 * that loads it by name and input size, and check the decoded chest positions. Others cover
 * prediction on a dedicated thread, broken models, a runtime that takes the model from memory, and
 * path handling. The assets folder works through a process-wide environment variable, so it has to
 * exist before a detector looks for its file.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "PoseMapFixtures.h"
#include "bodytracking/pose/AltRuntimeTrovaPoseDetector.h"
#include "bodytracking/pose/DedicatedThreadExecutor.h"
#include "bodytracking/pose/FileUtils.h"
#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/pose/RknnTrovaPoseDetector.h"
#include "bodytracking/pose/TrovaPoseDetector.h"
#include "bodytracking/records/GlobalOptions.h"
#include "platform/nn/InterpreterError.h"
#include "platform/nn/tests/TestModelBuilder.h"

using namespace Lumo;
namespace fb = platform::nn::tflite;

namespace {

// A pose network stand-in: [1, 144, 256, 3] in; out 0 [1, 18, 32, nodeChannels] and out 1
// [1, 18, 32, 34] are the maps of two people, as the biases of zero-weighted fully connected
// heads over the image's mean colour, so the whole graph runs on the input.
std::vector<std::uint8_t> TinyPoseModel(int nodeChannels = 18, bool twoOutputs = true, std::string nodeName = "nodes",
                                        std::string pafName = "pafs") {
    // Chests at columns 8 and 24 keep the two people well apart on the 32-column map.
    const std::vector<Lumo::testing::PersonCells> people = {Lumo::testing::StandingPerson(8), Lumo::testing::StandingPerson(24)};
    const cv::Mat nodes = Lumo::testing::NodeMaps(people, 32, 18, nodeChannels);
    const cv::Mat pafs = Lumo::testing::PafMaps(people, 32, 18);
    platform::nn::testing::TestModelBuilder m;
    const int x = m.AddTensor({1, 144, 256, 3}, "image");
    const int axes = m.AddIntConstant({2}, {1, 2});
    const int mean = m.AddTensor({1, 3}, "mean");
    // Averages over rows and columns without keeping those dimensions, which turns [1, 144, 256,
    // 3] into the [1, 3] that both heads take as input.
    m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {mean}, fb::BuiltinOptions::ReducerOptions,
                  [](flatbuffers::FlatBufferBuilder& b) { return fb::CreateReducerOptions(b, false).Union(); });
    // Each head computes 0 * mean + bias, so its output equals the map for any image. For 18
    // channels the bias has 18 * 32 * 18 = 10368 values, in the same row, column, channel order as
    // the Mat, and the reshape only restores the dimensions.
    auto head = [&](int channels, const cv::Mat& maps, const std::string& name) {
        const int n = 18 * 32 * channels;
        const int w = m.AddConstant({n, 3}, std::vector<float>(static_cast<std::size_t>(n) * 3, 0.0f));
        const int bias = m.AddConstant({n}, std::vector<float>(maps.ptr<float>(), maps.ptr<float>() + n));
        const int flat = m.AddTensor({1, n});
        m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {mean, w, bias}, {flat}, fb::BuiltinOptions::FullyConnectedOptions,
                      [](flatbuffers::FlatBufferBuilder& b) { return fb::CreateFullyConnectedOptions(b).Union(); });
        const int shape = m.AddIntConstant({4}, {1, 18, 32, channels});
        const int out = m.AddTensor({1, 18, 32, channels}, name);
        m.AddOperator(fb::BuiltinOperator::RESHAPE, {flat, shape}, {out});
        return out;
    };
    const int out0 = head(nodeChannels, nodes, nodeName);
    std::vector<int> outputs = {out0};
    // Without the second output the field head is not built at all, so the graph is still complete
    // with a single output.
    if (twoOutputs) outputs.push_back(head(34, pafs, pafName));
    m.SetInputs({x});
    m.SetOutputs(outputs);
    return m.Finish();
}

// A streaming-assets folder of the test's own, with JH_ASSETS_DIR pointing at it.
class AssetsFolder {
public:
    AssetsFolder() {
        // Process id plus counter gives each instance its own folder, also when several test
        // processes run at once.
        root_ = std::filesystem::temp_directory_path() /
                ("bodytracking-pose-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(root_ / "mlModels");
        // The previous value is copied before setenv replaces it, because the pointer from getenv
        // may not survive the change.
        if (const char* old = std::getenv("JH_ASSETS_DIR")) old_ = old;
        setenv("JH_ASSETS_DIR", root_.c_str(), 1);
    }
    // Puts the environment back before deleting the files. Tests declare the folder ahead of their
    // detector, so the detector is destroyed first.
    ~AssetsFolder() {
        if (old_.empty()) unsetenv("JH_ASSETS_DIR");
        else setenv("JH_ASSETS_DIR", old_.c_str(), 1);
        std::filesystem::remove_all(root_);
    }
    // Replaces a file of the same name, which lets one test swap models. The stream closes on
    // return, so the bytes are on disk before a detector opens the file.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream file(root_ / "mlModels" / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
    std::string old_;
};

cv::Mat Frame() {
    // The colour channels differ from each other, so a check on the value 90 identifies the first
    // one.
    return cv::Mat(144, 256, CV_8UC4, cv::Scalar(90, 120, 200, 255));
}

void ExpectTwoPeople(const PoseResult& result) {
    ASSERT_EQ(result.poses.size(), 2u);
    std::vector<int> chests = {result.poses[0]->Chest().x, result.poses[1]->Chest().x};
    // The order of the poses is not part of the contract here, so the chests are sorted before
    // comparing. Expected are 8 * 8 + 3.5 = 67.5 and 8 * 24 + 3.5 = 195.5; the tolerance covers
    // rounding to whole pixels.
    std::sort(chests.begin(), chests.end());
    EXPECT_NEAR(chests[0], Lumo::testing::UpscaledPixel(8), 1.5);
    EXPECT_NEAR(chests[1], Lumo::testing::UpscaledPixel(24), 1.5);
}

}  // namespace

TEST(PoseRunnerTest, TfLiteRunnerEndToEnd) {
    AssetsFolder assets;
    assets.Write("mnv1_fuse3_256p_w256xh144.tflite", TinyPoseModel());
    TrovaPoseDetector detector({256, 144}, ProcessorType::CPU, "mnv1_fuse3_256p");
    EXPECT_EQ(detector.inputFloatBuffer.size(), 144u * 256 * 3);
    ASSERT_EQ(detector.reusableOutputMats.size(), 2u);
    EXPECT_EQ(detector.reusableOutputMats[0].size(), cv::Size(32, 18));
    EXPECT_EQ(detector.reusableOutputMats[1].channels(), 34);
    ExpectTwoPeople(detector.Predict(Frame()));
    // Input mapped to [-1, 1].
    EXPECT_NEAR(detector.reusableMlInputFrame.at<cv::Vec3f>(0, 0)[0], 90 / 127.5 - 1, 1e-5);
    // A frame of another size is resized to the input; poses come back in its pixels.
    const PoseResult big = detector.Predict(cv::Mat(288, 512, CV_8UC4, cv::Scalar::all(0)));
    ASSERT_EQ(big.poses.size(), 2u);
    // The frame is twice the input size, so the right chest is expected at 2 * 195.5 = 391, with
    // the tolerance doubled too.
    EXPECT_NEAR(std::max(big.poses[0]->Chest().x, big.poses[1]->Chest().x), 2 * Lumo::testing::UpscaledPixel(24), 3);
}

TEST(PoseRunnerTest, PoseDetectionInRoiMeasuresEveryPose) {
    AssetsFolder assets;
    assets.Write("mnv1_fuse3_256p_w256xh144.tflite", TinyPoseModel());
    auto detector = std::make_shared<TrovaPoseDetector>(cv::Size2d(256, 144), ProcessorType::CPU, "mnv1_fuse3_256p");
    auto task = PoseUtils::PoseDetectionInRoi(std::make_shared<cv::Mat>(Frame()), detector, true);
    // This detector works on the calling thread, so the task is already complete when the call
    // returns.
    ASSERT_TRUE(task.IsCompleted());
    const PoseResult result = task.Result();
    ExpectTwoPeople(result);
    for (const auto& pose : result.poses) {
        EXPECT_TRUE(pose->populated);
        EXPECT_GT(pose->pixelsPerInch, 0);
        // The frame has a single colour, so the first sample reads 90 wherever the torso lies.
        EXPECT_EQ(pose->visualFeature->data[0], 90);
        // The fixture's people face the camera already: left side at larger x.
        EXPECT_GT(pose->LeftShoulder().x, pose->RightShoulder().x);
    }
}

TEST(PoseRunnerTest, DedicatedThreadRunsEveryPrediction) {
    AssetsFolder assets;
    assets.Write("mnv1_fuse3_256p_w256xh144.tflite", TinyPoseModel());
    // The option is global and matters while the detector is constructed. It is switched back
    // before the first assertion, so a failing check cannot leave it on for later tests.
    GlobalOptions::shared().runGpuPredictionOnDedicatedThread = true;
    auto detector = std::make_unique<TrovaPoseDetector>(cv::Size2d(256, 144), ProcessorType::GPU, "mnv1_fuse3_256p");
    GlobalOptions::shared().runGpuPredictionOnDedicatedThread = false;
    ASSERT_TRUE(std::dynamic_pointer_cast<DedicatedThreadExecutor>(detector->executor));
    // The prediction runs on another thread, so the task is polled until it completes before its
    // result is read.
    auto task = detector->PredictAsync(std::make_shared<cv::Mat>(Frame()));
    while (!task.IsCompleted()) std::this_thread::yield();
    ExpectTwoPeople(task.Result());
    // Makes destroying the detector a step of the test, reached only after its task has finished.
    detector.reset();
}

TEST(PoseRunnerTest, BadModelsFailConstructionOrPrediction) {
    AssetsFolder assets;
    // Missing file.
    EXPECT_THROW(TrovaPoseDetector({256, 144}, ProcessorType::CPU, "mnv1_fuse3_256p"), platform::nn::InterpreterError);
    // Truncated file.
    auto bytes = TinyPoseModel();
    // The first third of a valid model leaves a file that can be opened and read but not parsed,
    // unlike the missing file above.
    bytes.resize(bytes.size() / 3);
    assets.Write("mnv1_fuse3_256p_w256xh144.tflite", bytes);
    EXPECT_THROW(TrovaPoseDetector({256, 144}, ProcessorType::CPU, "mnv1_fuse3_256p"), platform::nn::InterpreterError);
    // One output only.
    assets.Write("mnv1_fuse3_256p_w256xh144.tflite", TinyPoseModel(18, false));
    EXPECT_THROW(TrovaPoseDetector({256, 144}, ProcessorType::CPU, "mnv1_fuse3_256p"), std::runtime_error);
    // Too few heat-map channels: the decoder refuses the maps.
    assets.Write("mnv1_fuse3_256p_w256xh144.tflite", TinyPoseModel(12));
    // Construction succeeds with 12 channels, since the channel count is only rejected once the
    // maps are decoded. The failure therefore shows up in Predict.
    TrovaPoseDetector narrow({256, 144}, ProcessorType::CPU, "mnv1_fuse3_256p");
    EXPECT_THROW(narrow.Predict(Frame()), std::invalid_argument);
    // A zero-size frame.
    EXPECT_THROW(narrow.Predict(cv::Mat()), std::invalid_argument);
}

TEST(PoseRunnerTest, NpuRunnerReadsTheRknnFile) {
    AssetsFolder assets;
    // The size is read as width, then height, and used as given: {144, 256} becomes w144xh256.
    EXPECT_EQ(RknnTrovaPoseDetector::ModelFileName("mnv1_fuse3_256p", {144, 256}), "mnv1_fuse3_256p_w144xh256.rknn");
    // No file has been written yet, so this covers the missing model.
    EXPECT_THROW(RknnTrovaPoseDetector({256, 144}, "mnv1_fuse3_256p"), std::runtime_error);
    // The CPU stand-in of the NPU library reads a TensorFlow Lite model.
    assets.Write("mnv1_fuse3_256p_w256xh144.rknn", TinyPoseModel());
    RknnTrovaPoseDetector detector({256, 144}, "mnv1_fuse3_256p");
    EXPECT_EQ(detector.outputCount, 2);
    // The same element count as the float runner's input, but held as bytes.
    EXPECT_EQ(detector.inputByteBuffer.size(), 144u * 256 * 3);
    auto task = detector.PredictAsync(std::make_shared<cv::Mat>(Frame()));
    ASSERT_TRUE(task.IsCompleted());
    ExpectTwoPeople(task.Result());
}

TEST(PoseRunnerTest, AltRuntimeRunnerUsesTheNamedOutputs) {
    // The model is handed over in memory, so no assets folder is needed. The runner finds its
    // outputs by these tensor names, and the default names at the end of the test make
    // construction fail.
    const auto model = TinyPoseModel(18, true, "output1_8_oc", "output2_8_oc");
    AltRuntimeTrovaPoseDetector detector({256, 144}, model);
    ExpectTwoPeople(detector.Predict(Frame()));
    EXPECT_EQ(detector.reusablePafMapsMat.channels(), 34);
    detector.CleanUp();
    // After CleanUp the detector cannot be used again; a further prediction is reported as a logic
    // error.
    EXPECT_THROW(detector.Predict(Frame()), std::logic_error);
    EXPECT_THROW(AltRuntimeTrovaPoseDetector({256, 144}, TinyPoseModel()), platform::nn::InterpreterError);
}

TEST(FileUtilsTest, RootedPathsAndModelNames) {
    EXPECT_TRUE(FileUtils::IsPathRooted("/tmp/x"));
    // A jar URL counts as rooted although it does not start with a slash.
    EXPECT_TRUE(FileUtils::IsPathRooted("jar:file:///data/app.apk!/assets/x"));
    EXPECT_FALSE(FileUtils::IsPathRooted("mlModels/x.tflite"));
    EXPECT_EQ(TrovaPoseDetector::ModelFileName("mnv1_fuse3_256p", {256, 144}), "mnv1_fuse3_256p_w256xh144.tflite");
    AssetsFolder assets;
    assets.Write("a.bin", {1, 2, 3});
    // A relative path is resolved against the assets folder. A missing file yields an empty buffer
    // and no exception, so callers have to check for emptiness.
    EXPECT_EQ(FileUtils::LoadFile("mlModels/a.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(FileUtils::LoadFile("mlModels/missing.bin").empty());
}
