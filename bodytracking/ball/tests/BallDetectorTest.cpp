/*
 * Checks ball detection from raw model output to tracked flows, using small models built in memory
 * whose outputs are constants, so the expected rectangles can be worked out by hand. Layer places
 * boxes in the output maps, ConstantModel turns the maps into a model, and AssetsFolder stores its
 * bytes where the detector looks for them. A model has to be written before the detector or engine
 * is constructed, because loading and shape checks happen there. The engine tests then add
 * players, tracking over several frames and the choice of the search region.
 */
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "bodytracking/ball/BallDetectionEngine.h"
#include "bodytracking/ball/BallDetectionUtils.h"
#include "bodytracking/ball/BallDetector.h"
#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/testing/TestEngine.h"
#include "platform/nn/tests/TestModelBuilder.h"

using namespace Lumo;
namespace fb = platform::nn::tflite;

namespace {

// A streaming-assets folder of the test's own (JH_ASSETS_DIR points at it).
class AssetsFolder {
public:
    AssetsFolder() {
        // Copied into a string because the setenv below can invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("JH_ASSETS_DIR")) old_ = old;
        // Process id and counter together keep folders apart for test processes running in
        // parallel and for several instances in one process.
        root_ = std::filesystem::temp_directory_path() / ("bodytracking-ball-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(root_ / "mlModels");
        setenv("JH_ASSETS_DIR", root_.c_str(), 1);
    }
    ~AssetsFolder() {
        if (old_.empty()) unsetenv("JH_ASSETS_DIR");
        else setenv("JH_ASSETS_DIR", old_.c_str(), 1);
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(root_ / "mlModels" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
    std::string old_;
};

// Outputs that are constants: zero-weighted fully connected heads over the input's mean colour.
class ConstantModel {
public:
    explicit ConstantModel(int side = 128) {
        input_ = m_.AddTensor({1, side, side, 3}, "image");
        // Axes 1 and 2 are height and width, so a 128 x 128 x 3 image shrinks to 3 values and a
        // head needs 3 weights per output value; over the raw image it would need 49152.
        const int axes = m_.AddIntConstant({2}, {1, 2});
        mean_ = m_.AddTensor({1, 3}, "mean");
        m_.AddOperator(fb::BuiltinOperator::MEAN, {input_, axes}, {mean_}, fb::BuiltinOptions::ReducerOptions,
                       [](flatbuffers::FlatBufferBuilder& b) { return fb::CreateReducerOptions(b, false).Union(); });
    }
    // Adds one output that equals values whatever the image shows: the zero weights cancel the
    // mean and leave the bias. The dimensions in shape must multiply to values.size(), or the
    // reshape fails. Each call appends an output, so the call order is the model's output order.
    void Head(const std::vector<int>& shape, const std::vector<float>& values) {
        const int n = static_cast<int>(values.size());
        const int w = m_.AddConstant({n, 3}, std::vector<float>(static_cast<std::size_t>(n) * 3, 0.0f));
        const int bias = m_.AddConstant({n}, values);
        const int flat = m_.AddTensor({1, n});
        m_.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {mean_, w, bias}, {flat}, fb::BuiltinOptions::FullyConnectedOptions,
                       [](flatbuffers::FlatBufferBuilder& b) { return fb::CreateFullyConnectedOptions(b).Union(); });
        const int shapeTensor = m_.AddIntConstant({static_cast<int>(shape.size())}, shape);
        const int out = m_.AddTensor(shape);
        m_.AddOperator(fb::BuiltinOperator::RESHAPE, {flat, shapeTensor}, {out});
        outputs_.push_back(out);
    }
    std::vector<std::uint8_t> Finish() {
        m_.SetInputs({input_});
        m_.SetOutputs(outputs_);
        return m_.Finish();
    }

private:
    platform::nn::testing::TestModelBuilder m_;
    int input_ = 0;
    int mean_ = 0;
    std::vector<int> outputs_;
};

// Maps of one layer: rows x (grid * 2 boxes) cells.
struct Layer {
    int rows;
    std::vector<float> boxes, classes, scores;
    explicit Layer(int rows) : rows(rows), boxes(rows * rows * 2 * 4, 0.0f), classes(rows * rows * 2 * 2, 0.0f), scores(rows * rows * 2, 0.0f) {}
    // A box at grid cell (g, r), default box b, with offsets t and a score.
    void Put(int g, int r, int b, float score, std::vector<float> t = {0, 0, 0, 0}) {
        // Row-major, with the two boxes of a cell side by side: cell (5, 4), box 0, in a 16-row
        // layer is 4 * 32 + 10 = 138, so its offsets start at 552 and its class value lands at
        // 277.
        const int cell = r * rows * 2 + g * 2 + b;
        scores[cell] = score;
        classes[cell * 2 + 1] = 1.0f;
        for (int k = 0; k < 4; ++k) boxes[cell * 4 + k] = t[k];
    }
};

// Outputs in the file's order: boxes 0, boxes 1, classes 0, classes 1, scores 0, scores 1.
std::vector<std::uint8_t> BallModel(const Layer& l0, const Layer& l1) {
    ConstantModel model;
    model.Head({1, l0.rows, l0.rows * 2, 4}, l0.boxes);
    model.Head({1, l1.rows, l1.rows * 2, 4}, l1.boxes);
    model.Head({1, l0.rows, l0.rows * 2, 2}, l0.classes);
    model.Head({1, l1.rows, l1.rows * 2, 2}, l1.classes);
    model.Head({1, l0.rows, l0.rows * 2, 1}, l0.scores);
    model.Head({1, l1.rows, l1.rows * 2, 1}, l1.scores);
    return model.Finish();
}

// Layer 0 (16 x 16 cells of 8 px, default boxes 16 and 22.6 px), layer 1 (8 x 8 of 16 px, 32 and 45.25 px).
std::vector<std::uint8_t> SampleBallModel() {
    Layer l0(16), l1(8);
    // Cell centres lie at (index + 0.5) * cell size: 5.5 * 8 = 44 and 4.5 * 8 = 36 here, 6.5 * 16
    // = 104 in layer 1.
    l0.Put(5, 4, 0, 0.9f, {0, 0, 0, 1});    // centre (44, 36), 16 wide, 23.9 high
    l0.Put(0, 0, 0, 0.8f, {-2, 0, 0, 0});   // centre x -2.4: its left edge is outside the input
    l0.Put(1, 1, 0, 0.5f);                  // centre (12, 12)
    l1.Put(6, 2, 1, 0.6f);                  // centre (104, 40), 45.25 wide
    l1.Put(2, 6, 0, 0.05f);                 // below the confidence threshold
    return BallModel(l0, l1);
}

// The default config selects the GPU, so the engine tests switch to the CPU explicitly.
BallDetectionConfig CpuConfig() {
    BallDetectionConfig config;
    config.processorIndex = MlProcessorUtils::IndexOf(ProcessorType::CPU);
    return config;
}

}  // namespace

TEST(BallDetectionConfigTest, ProcessorCyclesThroughTheList) {
    BallDetectionConfig config;
    EXPECT_EQ(config.modelName, "ball_detector");
    EXPECT_EQ(config.CurrentProcessorType(), ProcessorType::GPU);
    std::vector<std::string> names;
    // One step more than the list is long, so the last name shows the wrap back to the first.
    for (std::size_t i = 0; i < MlProcessorUtils::processorTypes.size() + 1; ++i) {
        names.push_back(config.CurrentProcessorlName());
        config.SetProcessorToNext();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"GPU", "NNAPI", "CPU", "HEXAGON", "RKNN", "GPU"}));
}

TEST(BallDetectorTest, DecodesTheSixMapsInTheirOrderSquaresBoxesAndDropsTopLeftOutliers) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    assets.Write("ball_detector.tflite", SampleBallModel());
    BallDetector detector(ProcessorType::CPU, "ball_detector");
    ASSERT_TRUE(detector.interpreter);
    const cv::Mat frame(128, 128, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    const ObjectDetectionResult result = detector.Predict(frame);
    // Five boxes went in; the threshold removes the 0.05 one and the edge rule the 0.8 one.
    ASSERT_EQ(result.detections.size(), 3u);
    // Highest score first; the 16 x 23.9 box became a 16 x 16 square on the same centre.
    EXPECT_FLOAT_EQ(result.detections[0].score, 0.9f);
    EXPECT_NEAR(result.detections[0].rect.x, 36, 1e-4);
    EXPECT_NEAR(result.detections[0].rect.y, 28, 1e-4);
    EXPECT_NEAR(result.detections[0].rect.width, 16, 1e-4);
    EXPECT_NEAR(result.detections[0].rect.height, 16, 1e-4);
    EXPECT_FLOAT_EQ(result.detections[1].score, 0.6f);
    // About 45.25, the second default box of layer 1, so x is 104 - 22.63 = 81.37.
    const double side = 128 * std::sqrt(0.25 * 0.5);
    EXPECT_NEAR(result.detections[1].rect.x, 104 - side / 2, 1e-4);
    EXPECT_NEAR(result.detections[1].rect.height, side, 1e-4);
    EXPECT_FLOAT_EQ(result.detections[2].score, 0.5f);
    // 12 - 8 = 4: close to the corner but inside the input, so this box stays.
    EXPECT_NEAR(result.detections[2].rect.x, 4, 1e-4);
}

TEST(BallDetectorTest, MapsBoxesBackFromTheWholeFrameSquareAndDropsThoseInThePadding) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    assets.Write("ball_detector.tflite", SampleBallModel());
    BallDetector detector(ProcessorType::CPU, "ball_detector");
    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    const auto [square, result] = BallDetectionUtils::DetectBalls(frame, detector, nullptr);
    // The frame is 256 wide and 144 high. The square takes the longer side and is centred on the
    // other: (144 - 256) / 2 = -56.
    EXPECT_EQ(square, cv::Rect2d(0, -56, 256, 256));
    // Scale 2: (36, 28, 16, 16) -> (72, 0, 32, 32). The (12, 12) box maps to centre y -32: dropped.
    ASSERT_EQ(result.detections.size(), 2u);
    EXPECT_NEAR(result.detections[0].rect.x, 72, 1e-4);
    EXPECT_NEAR(result.detections[0].rect.y, 0, 1e-4);
    EXPECT_NEAR(result.detections[0].rect.width, 32, 1e-4);
    // 104 * 2 = 208, and the centre y of 40 * 2 - 56 = 24 lies inside the frame, so this box is
    // kept.
    EXPECT_NEAR(result.detections[1].rect.x + result.detections[1].rect.width / 2, 208, 1e-4);
    EXPECT_TRUE(test.log().Contains("Ball detection outside the frame dropped"));
    EXPECT_TRUE(BallDetectionUtils::DetectBallsInRoi(cv::Mat(), detector, square).detections.empty());
}

TEST(BallDetectorTest, MissingModelIsLoggedAndWrongShapesThrow) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    BallDetector missing(ProcessorType::CPU, "ball_detector");
    EXPECT_FALSE(missing.interpreter);
    EXPECT_TRUE(test.log().Contains("mlModels/ball_detector.tflite doesn't exist"));
    // A missing file does not stop construction; the failure surfaces only when a prediction is
    // asked for.
    EXPECT_THROW(missing.Predict(cv::Mat(128, 128, CV_8UC4)), std::logic_error);

    // Class maps with 3 channels, and a model with five outputs.
    ConstantModel wrongChannels;
    Layer l0(16), l1(8);
    wrongChannels.Head({1, 16, 32, 4}, l0.boxes);
    wrongChannels.Head({1, 8, 16, 4}, l1.boxes);
    wrongChannels.Head({1, 16, 32, 3}, std::vector<float>(16 * 32 * 3, 0.0f));
    wrongChannels.Head({1, 8, 16, 2}, l1.classes);
    wrongChannels.Head({1, 16, 32, 1}, l0.scores);
    wrongChannels.Head({1, 8, 16, 1}, l1.scores);
    assets.Write("wrong_channels.tflite", wrongChannels.Finish());
    // Shapes are checked during construction, so a model with wrong maps fails before any frame
    // reaches it.
    EXPECT_THROW(BallDetector(ProcessorType::CPU, "wrong_channels"), std::runtime_error);
    ConstantModel five;
    five.Head({1, 16, 32, 4}, l0.boxes);
    five.Head({1, 8, 16, 4}, l1.boxes);
    five.Head({1, 16, 32, 2}, l0.classes);
    five.Head({1, 8, 16, 2}, l1.classes);
    five.Head({1, 16, 32, 1}, l0.scores);
    assets.Write("five.tflite", five.Finish());
    EXPECT_THROW(BallDetector(ProcessorType::CPU, "five"), std::runtime_error);
    ConstantModel wrongInput(96);
    wrongInput.Head({1, 16, 32, 4}, l0.boxes);
    assets.Write("wrong_input.tflite", wrongInput.Finish());
    EXPECT_THROW(BallDetector(ProcessorType::CPU, "wrong_input"), std::runtime_error);
}

TEST(BallDetectionEngineTest, TracksBallsTiesThemToPlayersAndReportsTheMajorFlow) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    assets.Write("ball_detector.tflite", SampleBallModel());
    BallDetectionEngine engine(CpuConfig());
    EXPECT_FALSE(engine.Result().majorBallFlow);

    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    // Two slots: the whole frame is searched even though slot 0 has a pose.
    auto detection = std::make_shared<PoseDetection>();
    auto player = std::make_shared<PlayerPose>();
    player->pose = std::make_shared<Pose>();
    player->pose->pixelsPerInch = 1;
    player->pose->rawBox = std::make_shared<cv::Rect2d>(180, 20, 40, 100);
    player->pose->nodes[Pose::kRightWristNodeIndex]->x = 200;
    player->pose->nodes[Pose::kRightWristNodeIndex]->y = 30;
    player->pose->nodes[Pose::kRightWristNodeIndex]->isDetected = true;
    // The null entry still counts as a slot, which is what keeps the search on the whole frame.
    detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{player, nullptr};
    // The balls stand still, so each new sighting extends its own flow. Their widths of 32 and
    // about 90.5 px differ by a factor of 2.8, above the matching limit of 1.5, so the two flows
    // cannot swap detections.
    for (int i = 0; i < 3; ++i) engine.Process(frame, 1.0 + i / 30.0, detection);
    EXPECT_EQ(engine.curBallDetectionRoi, cv::Rect2d(0, -56, 256, 256));
    ASSERT_EQ(engine.GetBallFlows().size(), 2u);
    EXPECT_EQ(engine.totalNumDribbleFlowsCreated, 2);
    for (const auto& [id, flow] : engine.GetBallFlows()) {
        EXPECT_EQ(flow.ItemCount(), 3);
        // The tie has no distance limit: the ball centred at (88, 16) gets this player although
        // the wrist at (200, 30) is about 113 px away.
        ASSERT_TRUE(flow.LatestItem()->playerInfo);
        EXPECT_EQ(flow.LatestItem()->playerInfo->playerPose, player);
    }
    const BallDetectionEngineResult result = engine.Result();
    ASSERT_TRUE(result.majorBallFlow);
    EXPECT_EQ(result.majorBallFlow->ItemCount(), 3);
    EXPECT_DOUBLE_EQ(result.frameTime, 1.0 + 2 / 30.0);
    EXPECT_EQ(result.referenceFrameSize, cv::Size(256, 144));

    // One slot: around the player (120.6 px on (200, 70), clipped to x 139.7 .. 256), squared again.
    detection->playerPoseByPlayerIndex->pop_back();
    engine.Process(frame, 1.1, detection);
    // Before clipping the square spans x 139.7 to 260.3. Cut at 256 it is 116.3 wide but still
    // 120.6 high, and squaring it around its centre x of 197.85 puts the left edge at 137.55.
    // Vertically 9.7 to 130.3 fits the frame, so y keeps its value.
    EXPECT_NEAR(engine.curBallDetectionRoi.width, 120.6, 1e-9);
    EXPECT_NEAR(engine.curBallDetectionRoi.x, (139.7 + 256) / 2 - 60.3, 1e-9);
    EXPECT_NEAR(engine.curBallDetectionRoi.y, 9.7, 1e-9);

    cv::Mat debug(144, 256, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    engine.DrawOnDebugFrame(debug);
    EXPECT_GT(cv::countNonZero(debug.reshape(1) != 0), 0);
    EXPECT_TRUE(engine.DebugLines().empty());
}

TEST(BallDetectionEngineTest, WithoutAModelEveryProcessFailsBeforeTracking) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    BallDetectionEngine engine(CpuConfig());
    EXPECT_TRUE(test.log().Contains("ball_detector.tflite doesn't exist"));
    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    EXPECT_THROW(engine.Process(frame, 1.0, nullptr), std::logic_error);
    // Detection throws before tracking starts, so the failed call leaves no flow behind and uses
    // up no flow id.
    EXPECT_TRUE(engine.GetBallFlows().empty());
    EXPECT_EQ(engine.totalNumDribbleFlowsCreated, 0);
}
