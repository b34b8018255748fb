#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <ostream>
#include <thread>
#include <cstdio>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/detection/TopDownTrovaPoseDetector.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/Requirements.h"
#include "engine/testing/TestEngine.h"
#include "platform/nn/InterpreterError.h"
#include "platform/nn/tests/TestModelBuilder.h"

using namespace Lumo;

namespace {

namespace fb = platform::nn::tflite;
using platform::nn::testing::TestModelBuilder;
using Detector = TopDownTrovaPoseDetector;

constexpr const char* kPhotoFolder = "/usr/share/doc/opencv-doc/examples/data/";

std::optional<std::vector<std::uint8_t>> ModelBytes(const std::string& name) {
    const char* root = std::getenv("JH_SOURCE_DIR");
    const std::filesystem::path path = std::filesystem::path(root ? root : ".") / "assets/mlModels" / (name + ".tflite");
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A network whose outputs are the given constants whatever the image: the mean of the input
// feeds fully connected layers with zero weights and the constants as biases. slowLayers
// convolutions of the whole image come first, to make a slow network. colourWeights (units x 3 per
// output, when given) make an output weigh the input's mean red, green and blue.
std::vector<std::uint8_t> ConstantModel(int inputSize, const std::vector<std::vector<int>>& outputShapes,
                                        const std::vector<std::vector<float>>& outputs, int slowLayers = 0,
                                        const std::vector<std::vector<float>>& colourWeights = {}) {
    TestModelBuilder m;
    int x = m.AddTensor({1, inputSize, inputSize, 3}, "input");
    const int input = x;
    const int weights = m.AddConstant({3, 5, 5, 3}, std::vector<float>(3 * 5 * 5 * 3, 0.01f));
    for (int i = 0; i < slowLayers; ++i) {
        const int y = m.AddTensor({1, inputSize, inputSize, 3}, "slow" + std::to_string(i));
        m.AddOperator(fb::BuiltinOperator::CONV_2D, {x, weights, -1}, {y}, fb::BuiltinOptions::Conv2DOptions,
                      [](auto& b) { return fb::CreateConv2DOptions(b, fb::Padding::SAME, 1, 1).Union(); });
        x = y;
    }
    const int axes = m.AddIntConstant({2}, {1, 2});
    const int mean = m.AddTensor({1, 3}, "mean");
    m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {mean}, fb::BuiltinOptions::ReducerOptions,
                  [](auto& b) { return fb::CreateReducerOptions(b, false).Union(); });
    std::vector<int> outs;
    for (size_t o = 0; o < outputs.size(); ++o) {
        const int units = static_cast<int>(outputs[o].size());
        const int w = m.AddConstant({units, 3}, o < colourWeights.size() ? colourWeights[o]
                                                                   : std::vector<float>(static_cast<size_t>(units) * 3, 0.0f));
        const int bias = m.AddConstant({units}, outputs[o]);
        const int flat = m.AddTensor({1, units}, "flat" + std::to_string(o));
        m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {mean, w, bias}, {flat});
        const int shape = m.AddIntConstant({static_cast<int>(outputShapes[o].size())}, outputShapes[o]);
        const int out = m.AddTensor(outputShapes[o], "out" + std::to_string(o));
        m.AddOperator(fb::BuiltinOperator::RESHAPE, {flat, shape}, {out});
        outs.push_back(out);
    }
    m.SetInputs({input});
    m.SetOutputs(outs);
    return m.Finish();
}

constexpr int kAnchors = 2254;
constexpr float kLow = -100.0f;

// A detector that always finds one person: anchor `anchor`, hips at the anchor centre, the
// full-body scale point `reach` detector pixels above (below when negative). found = false: the
// same network finding nobody.
std::vector<std::uint8_t> FakeDetector(int anchor, float reach, bool found = true, int slowLayers = 0) {
    std::vector<float> boxes(static_cast<size_t>(kAnchors) * 12, 0.0f);
    std::vector<float> scores(kAnchors, kLow);
    float* box = &boxes[static_cast<size_t>(anchor) * 12];
    box[2] = box[3] = 2 * std::abs(reach);
    box[7] = -reach;  // key point 1, y
    box[9] = -reach / 2;  // key point 2 (shoulders), y
    if (found) scores[anchor] = 10.0f;
    return ConstantModel(224, {{1, kAnchors, 12}, {1, kAnchors, 1}}, {boxes, scores}, slowLayers);
}

// A landmark network that always sees an upright person filling the crop: body points spread
// over the crop's middle, the region centre at the crop centre and the scale point `reach` crop
// pixels above it; visibilities 5 (sigmoid 0.99). headDown: the body points upside down, the
// region points still upright.
std::vector<std::uint8_t> FakeLandmarks(float presence, float reach = 100.0f, float value = 0.0f, float visibility = 5.0f,
                                        bool headDown = false) {
    std::vector<float> values(39 * 5, 0.0f);
    for (int i = 0; i < 33; ++i) {
        values[i * 5 + 0] = 80.0f + static_cast<float>(i % 6) * 20.0f;
        const float fromTop = 40.0f + static_cast<float>(i) * 5.0f;  // nose (0) at the top, ankles low
        values[i * 5 + 1] = headDown ? 256.0f - fromTop : fromTop;
        values[i * 5 + 3] = visibility;
    }
    values[33 * 5 + 0] = 128, values[33 * 5 + 1] = 128;
    values[34 * 5 + 0] = 128, values[34 * 5 + 1] = 128 - reach;
    if (value != 0.0f) values[6] = value;  // landmark 1, y
    return ConstantModel(256, {{1, 195}, {1, 1}}, {values, {presence}});
}

// Networks that tell the mean colour of their input. The detector finds one person at anchor
// 1000 whose box is 50 * red + 100 detector pixels wide and 50 * green + 100 high, hips 100 *
// blue right of the anchor. The landmark network's person flag is the mean red, and the first
// two landmarks' visibilities are sigmoid(10 * green - 5) and sigmoid(10 * blue - 5).
std::vector<std::uint8_t> ColourDetector() {
    std::vector<float> boxes(static_cast<size_t>(kAnchors) * 12, 0.0f), scores(kAnchors, kLow);
    std::vector<float> boxWeights(boxes.size() * 3, 0.0f);
    const size_t box = 1000 * 12;
    boxes[box + 2] = boxes[box + 3] = 100.0f;
    boxWeights[(box + 2) * 3 + 0] = boxWeights[(box + 3) * 3 + 1] = 50.0f;
    boxWeights[(box + 4) * 3 + 2] = 100.0f;
    scores[1000] = 10.0f;
    return ConstantModel(224, {{1, kAnchors, 12}, {1, kAnchors, 1}}, {boxes, scores}, 0,
                         {boxWeights, std::vector<float>(scores.size() * 3, 0.0f)});
}

std::vector<std::uint8_t> ColourLandmarks() {
    std::vector<float> values(39 * 5, 0.0f), weights(values.size() * 3, 0.0f);
    values[3] = values[8] = -5.0f;
    weights[3 * 3 + 1] = weights[8 * 3 + 2] = 10.0f;
    return ConstantModel(256, {{1, 195}, {1, 1}}, {values, {0.0f}}, 0, {weights, {1.0f, 0.0f, 0.0f}});
}

platform::nn::InterpreterOptions FourThreads() {
    platform::nn::InterpreterOptions options;
    options.threads = 4;
    return options;
}

cv::Mat GrayFrame(int width, int height) { return cv::Mat(height, width, CV_8UC4, cv::Scalar(90, 90, 90, 255)); }

// Every node of every pose lies inside the frame, detected or not.
void ExpectNodesInside(const PoseResult& result, cv::Size frame) {
    for (const auto& pose : result.poses)
        for (const auto& node : pose->nodes) {
            EXPECT_GE(node->x, 0);
            EXPECT_GE(node->y, 0);
            EXPECT_LT(node->x, frame.width);
            EXPECT_LT(node->y, frame.height);
        }
}

TEST(TopDownTrovaPoseDetectorTest, AnchorsMatchThePersonDetectorOutputs) {
    EXPECT_EQ(SsdAnchorsCalculator::Generate(Detector::AnchorOptions()).size(), static_cast<size_t>(kAnchors));
}

TEST(TopDownTrovaPoseDetectorTest, TilesCoverTheFrameAtThreeScales) {
    const auto tiles = Detector::DetectionTiles({640, 360});
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles[0], cv::Rect(0, 0, 640, 360));
    std::map<int, int> bySide;
    for (const auto& tile : tiles) {
        EXPECT_EQ(tile & cv::Rect(0, 0, 640, 360), tile) << "inside the frame";
        ++bySide[tile.width];
    }
    // 360: x 0, 180, 280; 180: 7 columns by 3 rows; 120: 10 by 5.
    EXPECT_EQ(bySide, (std::map<int, int>{{120, 50}, {180, 21}, {360, 3}, {640, 1}}));
    EXPECT_EQ(Detector::CoarseTileCount({640, 360}), 4u);
    // A 144-row frame has no third-size tiles (48 pixels is too small to upscale).
    for (const auto& tile : Detector::DetectionTiles({256, 144})) EXPECT_GE(tile.height, Detector::kMinTileSize);
}

TEST(TopDownTrovaPoseDetectorTest, RegionsPointFromTheHipsToTheScalePoint) {
    struct Case {
        const char* name;
        cv::Point2f scalePoint;
        float rotation;
    };
    const float pi = std::numbers::pi_v<float>;
    const Case cases[] = {
        {"upright", {100, 100}, 0},
        {"head to the right", {200, 200}, pi / 2},
        {"head to the left", {0, 200}, -pi / 2},
        {"upside down", {100, 300}, pi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = Detector::RegionFromPoints({100, 200}, c.scalePoint);
        EXPECT_FLOAT_EQ(region.size, 250.0f);  // twice the distance, enlarged 1.25 times
        EXPECT_NEAR(std::abs(std::remainder(region.rotation - c.rotation, 2 * pi)), 0.0f, 1e-5f);
        // The crop's top centre lies towards the scale point.
        const cv::Point2f top = region.ToFrame({128, 0}, 256);
        const cv::Point2f expected = cv::Point2f(100, 200) + (c.scalePoint - cv::Point2f(100, 200)) * 1.25f;
        EXPECT_NEAR(top.x, expected.x, 1e-3f);
        EXPECT_NEAR(top.y, expected.y, 1e-3f);
    }
}

class TopDownFixtureTest : public ::testing::Test {
protected:
    std::unique_ptr<Detector> Make(std::vector<std::uint8_t> detector, std::vector<std::uint8_t> landmarks, int persons) {
        return std::make_unique<Detector>(cv::Size2d(256, 144), detector, landmarks, FourThreads(), "fake", persons);
    }
};

TEST_F(TopDownFixtureTest, DecodingKeepsConfidentAnchorsAndMergesOverlaps) {
    auto detector = Make(FakeDetector(100, 40), FakeLandmarks(1.0f), 2);
    std::vector<float> boxes(static_cast<size_t>(kAnchors) * 12, 0.0f);
    std::vector<float> scores(kAnchors, kLow);
    // Two overlapping boxes at anchors 500 and 502 (neighbouring cells), one far away at 2000, one
    // with a score that is not a number and one below the threshold.
    for (int a : {500, 502, 2000, 1200, 1300}) {
        boxes[static_cast<size_t>(a) * 12 + 2] = 60;
        boxes[static_cast<size_t>(a) * 12 + 3] = 60;
    }
    scores[500] = 3.0f;
    scores[502] = 1.0f;
    scores[2000] = 2.0f;
    scores[1200] = std::numeric_limits<float>::quiet_NaN();
    scores[1300] = -0.5f;
    const auto persons = detector->DecodeDetections(boxes, scores);
    ASSERT_EQ(persons.size(), 2u);
    EXPECT_GT(persons[0].score, persons[1].score);
    const auto& a = detector->anchors;
    // The merged box lies between the two anchors' centres, nearer the stronger one.
    const float x500 = a[500].x * 224, x501 = a[502].x * 224;
    const float merged = persons[0].box.x + persons[0].box.width / 2;
    EXPECT_GT(merged, std::min(x500, x501));
    EXPECT_LT(std::abs(merged - x500), std::abs(merged - x501));
    EXPECT_NEAR(persons[1].box.x + 30, a[2000].x * 224, 1e-3);
}

TEST_F(TopDownFixtureTest, TrackedRegionsSpareTheDetector) {
    // Anchor 1000 lies in the middle of the 16:9 frame's letterbox band.
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f), 1);
    const cv::Mat frame = GrayFrame(256, 144);
    const auto first = detector->Predict(frame, 0.0);
    ASSERT_EQ(first.poses.size(), 1u);
    EXPECT_EQ(detector->detectorRuns, 1) << "one detector run on the whole frame";
    ASSERT_EQ(detector->regions.size(), 1u);
    // A person the landmark network is sure of needs no detector: no search, no confirmation.
    for (int i = 1; i <= 4 * detector->confirmEveryFrames; ++i)
        ASSERT_EQ(detector->Predict(frame, i / 30.0).poses.size(), 1u) << i;
    EXPECT_EQ(detector->detectorRuns, 1);
    ExpectNodesInside(first, frame.size());
    const Pose& pose = *first.poses[0];
    EXPECT_LT(pose.Nose().y, pose.RightHip().y);
    EXPECT_NEAR(pose.Chest().x, (pose.LeftShoulder().x + pose.RightShoulder().x) / 2.0, 1.0);
    EXPECT_NEAR(pose.Chest().y, (pose.LeftShoulder().y + pose.RightShoulder().y) / 2.0, 1.0);
    EXPECT_NEAR(pose.Chest().confidence, 1.0f / (1.0f + std::exp(-5.0f)), 1e-5f);
}

TEST_F(TopDownFixtureTest, OnlyARegionTheLandmarkNetworkIsUnsureOfIsDroppedByTheDetector) {
    // Found once, then the detector finds nobody any more. A sure person (torso visibility 0.99)
    // stays however long; an unsure one (0.18: tracked, but no pose) goes on the second missed check.
    struct Case {
        const char* name;
        float visibility;
        bool stays;
    };
    const auto nobody = FakeDetector(1000, 40, false);
    for (const Case& c : {Case{"sure", 5.0f, true}, Case{"unsure", -1.5f, false}}) {
        SCOPED_TRACE(c.name);
        auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f, 100.0f, 0.0f, c.visibility), 1);
        const cv::Mat frame = GrayFrame(256, 144);
        detector->Predict(frame, 0.0);
        ASSERT_EQ(detector->regions.size(), 1u);
        detector->detector = std::make_unique<platform::nn::Interpreter>(nobody, FourThreads());
        detector->detector->AllocateTensors();
        int frames = 0;
        while (!detector->regions.empty() && frames < 4 * detector->confirmEveryFrames) {
            const auto result = detector->Predict(frame, ++frames / 30.0);
            EXPECT_EQ(result.poses.size(), c.stays ? 1u : 0u);
        }
        if (c.stays) {
            EXPECT_EQ(detector->regions.size(), 1u);
            EXPECT_EQ(detector->detectorRuns, 1) << "a sure person is never checked";
        } else {
            EXPECT_TRUE(detector->regions.empty());
            EXPECT_GT(frames, detector->confirmEveryFrames) << "dropped on the second missed check, not the first";
            EXPECT_LE(frames, 2 * detector->confirmEveryFrames);
            EXPECT_EQ(detector->detectorRuns, 5) << "the first frame, and two checks on the region's tile and the whole frame";
        }
    }
}

TEST_F(TopDownFixtureTest, TwoRegionsOnOnePersonAreMerged) {
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    detector->Predict(frame, 0.0);
    ASSERT_EQ(detector->regions.size(), 1u);
    // A second, larger region about the same person: its landmarks fall on the same torso.
    Detector::Region wide = detector->regions[0];
    wide.size *= 1.5f;
    detector->regions.push_back(wide);
    const float size = detector->regions[0].size;
    const auto result = detector->Predict(frame, 1 / 30.0);
    EXPECT_EQ(result.poses.size(), 1u);
    ASSERT_EQ(detector->regions.size(), 1u);
    EXPECT_NEAR(detector->regions[0].size, size, 0.05f * size) << "the older region stays";
}

TEST_F(TopDownFixtureTest, WhileASlotIsFreeTheSearchRunsBesideTwoFramesAndEveryTileInTurn) {
    // One person tracked, a second slot free, nobody else in view: a search starts every other
    // frame, and the whole frame and every tile are searched in turn.
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    detector->Predict(frame, 0.0);
    ASSERT_EQ(detector->regions.size(), 1u);
    const auto nobody = FakeDetector(1000, 40, false);
    detector->detector = std::make_unique<platform::nn::Interpreter>(nobody, FourThreads());
    detector->detector->AllocateTensors();
    const std::size_t tiles = Detector::DetectionTiles(frame.size()).size();
    const int frames = static_cast<int>(4 * tiles);
    for (int i = 1; i <= frames; ++i) {
        const std::int64_t runs = detector->detectorRuns;
        ASSERT_EQ(detector->Predict(frame, i / 30.0).poses.size(), 1u);
        EXPECT_EQ(detector->detectorRuns - runs, i % 2 == 1 ? 1 : 0) << "frame " << i;
    }
}

TEST_F(TopDownFixtureTest, WithNobodyTrackedTheDetectorSearchesEveryFrame) {
    const auto nobody = FakeDetector(1000, 40, false);
    auto detector = Make(nobody, FakeLandmarks(1.0f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(detector->Predict(frame, i / 30.0).poses.empty());
    EXPECT_EQ(detector->detectorRuns, 6);
    // The first player is found on the frame that first shows them.
    const auto someone = FakeDetector(1000, 40);
    detector->detector = std::make_unique<platform::nn::Interpreter>(someone, FourThreads());
    detector->detector->AllocateTensors();
    EXPECT_EQ(detector->Predict(frame, 6 / 30.0).poses.size(), 1u);
}

TEST_F(TopDownFixtureTest, ASearchFindsTheSecondPlayerOnTheNextFrame) {
    // Player one at anchor 1000 (right of the middle), then the detector sees only a second
    // person at anchor 960 (the left of the frame).
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    ASSERT_EQ(detector->Predict(frame, 0.0).poses.size(), 1u);
    const auto second = FakeDetector(960, 40);
    detector->detector = std::make_unique<platform::nn::Interpreter>(second, FourThreads());
    detector->detector->AllocateTensors();
    const std::int64_t runs = detector->detectorRuns;
    EXPECT_EQ(detector->Predict(frame, 1 / 30.0).poses.size(), 1u) << "the search started on this frame";
    EXPECT_EQ(detector->detectorRuns, runs + 1);
    const auto result = detector->Predict(frame, 2 / 30.0);
    ASSERT_EQ(result.poses.size(), 2u) << "the next frame takes what the search found";
    EXPECT_NE(result.poses[0]->Chest().x < 128, result.poses[1]->Chest().x < 128) << "one player on each side";
    EXPECT_EQ(detector->detectorRuns, runs + 1);
    EXPECT_EQ(detector->Predict(frame, 3 / 30.0).poses.size(), 2u);
    EXPECT_EQ(detector->detectorRuns, runs + 1) << "no slot is free";
}

TEST_F(TopDownFixtureTest, TheSearchNeverHoldsUpATrackedPlayersPose) {
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    detector->Predict(frame, 0.0);
    ASSERT_EQ(detector->regions.size(), 1u);
    // A detector slower than many frames of landmark runs.
    const auto slow = FakeDetector(1000, 40, false, 150);
    detector->detector = std::make_unique<platform::nn::Interpreter>(slow, FourThreads());
    detector->detector->AllocateTensors();
    const auto runStart = std::chrono::steady_clock::now();
    detector->DetectPersons(frame);
    const auto detectorRun = std::chrono::steady_clock::now() - runStart;
    const auto frameStart = std::chrono::steady_clock::now();
    EXPECT_EQ(detector->Predict(frame, 1 / 30.0).poses.size(), 1u);
    const auto frameTime = std::chrono::steady_clock::now() - frameStart;
    EXPECT_LT(frameTime, detectorRun / 2) << "the pose waited for the search";
    // Ending the scene with the search still running waits for it.
    detector->CleanUp();
    EXPECT_TRUE(detector->regions.empty());
}

TEST_F(TopDownFixtureTest, AnUpsideDownRegionIsRebuiltFromTheDetector) {
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f), 1);
    const cv::Mat frame = GrayFrame(256, 144);
    detector->Predict(frame, 0.0);
    ASSERT_EQ(detector->regions.size(), 1u);
    // The crop turned over: the landmarks, upright in the crop, stand on their heads in the frame.
    detector->regions[0].rotation = std::numbers::pi_v<float>;
    const std::int64_t before = detector->detectorRuns;
    const auto result = detector->Predict(frame, 1 / 30.0);
    EXPECT_EQ(detector->detectorRuns, before + 1);
    ASSERT_EQ(result.poses.size(), 1u);
    EXPECT_LT(result.poses[0]->Nose().y, result.poses[0]->RightHip().y);
    ASSERT_EQ(detector->regions.size(), 1u);
    EXPECT_NEAR(detector->regions[0].rotation, 0.0f, 0.05f);
}

TEST_F(TopDownFixtureTest, NoPoseStandsOnItsHead) {
    // A detection whose body points down, and landmarks with the nose under the hips: no region
    // is made from either.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> detector, landmarks;
    };
    const Case cases[] = {
        {"detection upside down", FakeDetector(1000, -40), FakeLandmarks(1.0f)},
        {"landmarks upside down", FakeDetector(1000, 40), FakeLandmarks(1.0f, 100.0f, 0.0f, 5.0f, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto detector = Make(c.detector, c.landmarks, 1);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(detector->Predict(GrayFrame(256, 144), i / 30.0).poses.empty());
        EXPECT_TRUE(detector->regions.empty());
    }
}

TEST_F(TopDownFixtureTest, EndingASceneMidDetectionWaitsForTheJobAndLeavesNoPerson) {
    // A slow detector: the scene ends (the engine's CleanUp, then the engine goes) while the job
    // is inside the detector run on a worker.
    engine::testing::TestEngine engine;
    std::shared_ptr<Detector> runner = Make(FakeDetector(1000, 40, true, 12), FakeLandmarks(1.0f), 1);
    const auto previous = PoseDetectionEngine::poseDetectorFactory;
    PoseDetectionEngine::poseDetectorFactory = [&](const PoseDetectorRequest&) { return runner; };
    auto config = std::make_shared<PoseDetectionConfig>();
    config->poseBackend = PoseBackend::TopDown;
    auto poseEngine = std::make_unique<PoseDetectionEngine>(256.0 / 144.0, config, nullptr, 0, 1, std::nullopt, false, false,
                                                            ModelPreference::Accurate);
    PoseDetectionEngine::poseDetectorFactory = previous;
    ASSERT_EQ(poseEngine->poseDetector, runner);
    int announced = 0;
    poseEngine->capturePoseDetection.Add([&](auto) { ++announced; });

    poseEngine->Process(GrayFrame(256, 144), 1.0, 0, true, true, true, false);
    while (runner->detectorRuns == 0) std::this_thread::yield();
    poseEngine->CleanUp();
    EXPECT_TRUE(runner->regions.empty());
    poseEngine.reset();
    // The job lets go of the runner once it has handed back (to an engine that is gone).
    for (int i = 0; i < 2000 && runner.use_count() > 1; ++i) {
        engine.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(runner.use_count(), 1);
    EXPECT_TRUE(runner->regions.empty()) << "the job tracked a person after the scene ended";
    EXPECT_EQ(announced, 0);
    // A runner cleaned up starts afresh.
    EXPECT_EQ(runner->Predict(GrayFrame(256, 144), 2.0).poses.size(), 1u);
}

TEST_F(TopDownFixtureTest, AnUnsurePersonGivesNoPoseAndTheDetectorRunsAgain) {
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(0.2f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    EXPECT_TRUE(detector->Predict(frame).poses.empty());
    EXPECT_TRUE(detector->regions.empty());
    EXPECT_TRUE(detector->Predict(frame).poses.empty());
    EXPECT_EQ(detector->detectorRuns, 2);
}

TEST_F(TopDownFixtureTest, ABodyDrawnFaintlyIsNoPerson) {
    // Every node passes the node threshold (sigmoid(-1.5) = 0.18) but the torso is too faint.
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f, 100.0f, 0.0f, -1.5f), 1);
    EXPECT_TRUE(detector->Predict(GrayFrame(256, 144)).poses.empty());
    detector->minTorsoVisibility = 0.1f;
    EXPECT_EQ(detector->Predict(GrayFrame(256, 144)).poses.size(), 1u);
}

TEST_F(TopDownFixtureTest, ValuesThatAreNotNumbersGiveNoPoseAndAnError) {
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f, 100.0f, std::numeric_limits<float>::quiet_NaN()), 1);
    engine::testing::LogCapture log;
    EXPECT_TRUE(detector->Predict(GrayFrame(256, 144)).poses.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "not finite"), 1);
}

TEST_F(TopDownFixtureTest, APersonHalfOutsideTheFrameHasNoNodeOutsideIt) {
    // Anchor 0 is the detector's top-left corner: the region reaches far beyond the frame.
    auto detector = Make(FakeDetector(784, 60), FakeLandmarks(1.0f, 140.0f), 1);
    const cv::Mat frame = GrayFrame(256, 144);
    for (int i = 0; i < 3; ++i) {
        const auto result = detector->Predict(frame);
        ExpectNodesInside(result, frame.size());
        for (const auto& pose : result.poses) EXPECT_LT(pose->ValidNodeCount(), Pose::nodeNumber);
    }
}

TEST_F(TopDownFixtureTest, TheLandmarkNetworkSeesTheRegionInRgbOfTheUnitRange) {
    // An RGBA frame, its left half one colour and its right half another, alpha 7.
    const cv::Vec4b left(200, 100, 20, 7), right(30, 60, 250, 7);
    cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(right[0], right[1], right[2], right[3]));
    frame(cv::Rect(0, 0, 128, 144)).setTo(cv::Scalar(left[0], left[1], left[2], left[3]));
    struct Case {
        const char* name;
        cv::Point2f center;
        float size, rotation;
        cv::Vec4b colour;
    };
    const Case cases[] = {
        {"left half", {64, 72}, 60, 0, left},
        {"right half, turned", {192, 72}, 60, 0.7f, right},
        // The part outside the frame repeats the frame's edge.
        {"over the left edge", {10, 72}, 100, 0, left},
        {"over the top and right edges", {250, 5}, 80, 0.3f, right},
    };
    auto detector = Make(FakeDetector(1000, 40), ColourLandmarks(), 2);
    auto logit = [](float p) { return std::log(p / (1 - p)); };
    for (const Case& c : cases) {
        for (std::size_t worker = 0; worker < detector->landmarkers.size(); ++worker) {
            SCOPED_TRACE(std::string(c.name) + ", worker " + std::to_string(worker));
            Detector::Region region;
            region.center = c.center;
            region.size = c.size;
            region.rotation = c.rotation;
            const auto landmarks = detector->RunLandmarks(frame, region, worker);
            ASSERT_TRUE(landmarks.has_value());
            // Within a quarter of one level of 255.
            EXPECT_NEAR(landmarks->presence, c.colour[0] / 255.0f, 1e-3f);
            EXPECT_NEAR((logit(landmarks->visibility[0]) + 5) / 10, c.colour[1] / 255.0f, 1e-3f);
            EXPECT_NEAR((logit(landmarks->visibility[1]) + 5) / 10, c.colour[2] / 255.0f, 1e-3f);
        }
    }
}

TEST_F(TopDownFixtureTest, TheDetectorSeesTheImageLetterboxedInRgbOfMinusOneToOne) {
    // The input's mean is the image's values (v / 127.5 - 1) times the share of the input the
    // letterboxed image covers, the padding being 0.
    const cv::Vec4b colour(230, 40, 160, 7);
    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(colour[0], colour[1], colour[2], colour[3]));
    struct Case {
        const char* name;
        cv::Mat image;
        float scale, share;  // detector pixels per image pixel; covered share of the input
    };
    const Case cases[] = {
        {"16:9 frame", frame, 224.0f / 256, 126.0f / 224},
        {"square tile", frame(cv::Rect(100, 0, 144, 144)), 224.0f / 144, 1.0f},
        {"tall strip", frame(cv::Rect(0, 0, 72, 144)), 224.0f / 144, 112.0f / 224},
    };
    auto detector = Make(ColourDetector(), FakeLandmarks(1.0f), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto persons = detector->DetectPersons(c.image);
        ASSERT_EQ(persons.size(), 1u);
        auto mean = [&](int channel) { return (colour[channel] / 127.5f - 1) * c.share; };
        EXPECT_NEAR(persons[0].box.width * c.scale, 50 * mean(0) + 100, 0.05f);
        EXPECT_NEAR(persons[0].box.height * c.scale, 50 * mean(1) + 100, 0.05f);
        const float anchorX = detector->anchors[1000].x * 224;
        const float padX = (224 - std::lround(c.image.cols * c.scale)) / 2;
        EXPECT_NEAR(persons[0].keypoints[0].x * c.scale + padX - anchorX, 100 * mean(2), 0.05f);
    }
}

TEST_F(TopDownFixtureTest, ModelsOfTheWrongShapeAreRefused) {
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> detector, landmarks;
        const char* mentions;
    };
    const Case cases[] = {
        {"landmark network as detector", [] { return FakeLandmarks(1.0f); }, [] { return FakeLandmarks(1.0f); },
         "person-detection"},
        {"detector as landmark network", [] { return FakeDetector(0, 10); }, [] { return FakeDetector(0, 10); },
         "body-landmark"},
        {"wrong input size", [] { return FakeDetector(0, 10); },
         [] { return ConstantModel(192, {{1, 195}, {1, 1}}, {std::vector<float>(195), {1}}); }, "body-landmark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Make(c.detector(), c.landmarks(), 1);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    auto truncated = FakeDetector(0, 10);
    truncated.resize(truncated.size() / 3);
    EXPECT_THROW(Make(truncated, FakeLandmarks(1.0f), 1), platform::nn::InterpreterError);
}

// ---------------------------------------------------------------------------------------------
// The published networks on photographs of people (Debian's opencv-doc).

class TopDownPhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        detectorModel_ = ModelBytes(Detector::kDetectorModelName);
        landmarkModel_ = ModelBytes("pose_landmark_full");
        if (!detectorModel_ || !landmarkModel_)
            JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "pose_detection and pose_landmark_full are not in assets/mlModels (scripts/fetch-models)");
    }
    std::unique_ptr<Detector> Make(int persons) {
        return std::make_unique<Detector>(cv::Size2d(256, 144), *detectorModel_, *landmarkModel_, FourThreads(),
                                          "pose_landmark_full", persons);
    }
    std::optional<std::vector<std::uint8_t>> detectorModel_, landmarkModel_;
};

cv::Mat Rgba(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

// The player of messi5.jpg, facing the camera, his right arm stretched to the picture's left.
struct Person {
    cv::Rect box;  // in the frame
};

void ExpectPerson(const Pose& pose, const Person& person) {
    for (int n = 0; n < Pose::nodeNumber; ++n) {
        const PoseNode& node = *pose.nodes[n];
        if (!node.isDetected) continue;
        EXPECT_TRUE(person.box.contains({node.x, node.y})) << "node " << n << " at " << node.x << "," << node.y;
    }
    ASSERT_TRUE(pose.Nose().isDetected && pose.LeftHip().isDetected && pose.RightHip().isDetected);
    EXPECT_LT(pose.Nose().y, std::min(pose.LeftHip().y, pose.RightHip().y));
    ASSERT_TRUE(pose.LeftShoulder().isDetected && pose.RightShoulder().isDetected);
    // Seen from the front: the person's right is on the picture's left.
    EXPECT_LT(pose.RightShoulder().x, pose.LeftShoulder().x);
    EXPECT_LT(pose.RightHip().x, pose.LeftHip().x);
    ASSERT_TRUE(pose.RightWrist().isDetected && pose.LeftWrist().isDetected);
    EXPECT_LT(pose.RightWrist().x, pose.LeftWrist().x);
}

TEST_F(TopDownPhotoTest, FindsTheOnePlayerOfAPhotograph) {
    const cv::Mat photo = cv::imread(std::string(kPhotoFolder) + "messi5.jpg");
    if (photo.empty()) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "messi5.jpg is missing (Debian package opencv-doc)");
    cv::Mat frame;
    cv::resize(Rgba(photo), frame, cv::Size(480, 300), 0, 0, cv::INTER_AREA);
    auto detector = Make(2);
    const auto result = detector->Predict(frame);
    ASSERT_EQ(result.poses.size(), 1u);
    ExpectPerson(*result.poses[0], {cv::Rect(40, 40, 380, 260)});
    ExpectNodesInside(result, frame.size());
}

TEST_F(TopDownPhotoTest, FindsTwoPlayersSideBySide) {
    const cv::Mat photo = cv::imread(std::string(kPhotoFolder) + "messi5.jpg");
    if (photo.empty()) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "messi5.jpg is missing (Debian package opencv-doc)");
    // The photograph, then its mirror image: a player seen from the front on each half (a mirror
    // image of a person facing the camera looks like a person facing the camera).
    cv::Mat half, mirrored, frame;
    cv::resize(Rgba(photo), half, cv::Size(320, 200), 0, 0, cv::INTER_AREA);
    cv::flip(half, mirrored, 1);
    cv::hconcat(half, mirrored, frame);
    auto detector = Make(2);
    // The detector runs once a frame, the whole frame and the tiles in turn.
    PoseResult result;
    for (int i = 0; i < 30 && result.poses.size() < 2; ++i) result = detector->Predict(frame, i / 30.0);
    ASSERT_EQ(result.poses.size(), 2u);
    const bool firstIsLeft = result.poses[0]->Chest().x < result.poses[1]->Chest().x;
    const Pose& left = *result.poses[firstIsLeft ? 0 : 1];
    const Pose& right = *result.poses[firstIsLeft ? 1 : 0];
    ExpectPerson(left, {cv::Rect(0, 20, 320, 180)});
    ExpectPerson(right, {cv::Rect(320, 20, 320, 180)});
    ExpectNodesInside(result, frame.size());
    // With one slot, only one of them.
    auto single = Make(1);
    for (int i = 0; i < 10; ++i) EXPECT_LE(single->Predict(frame, i / 30.0).poses.size(), 1u);
    EXPECT_EQ(single->Predict(frame, 10 / 30.0).poses.size(), 1u);
}

TEST_F(TopDownPhotoTest, BlankAndNoiseFramesHoldNobody) {
    auto detector = Make(2);
    cv::Mat noise(144, 256, CV_8UC4);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    for (const cv::Mat& frame : {GrayFrame(256, 144), cv::Mat(cv::Mat::zeros(144, 256, CV_8UC4)), noise}) {
        EXPECT_TRUE(detector->Predict(frame).poses.empty());
        EXPECT_TRUE(detector->regions.empty());
    }
}

// The published networks on a still camera: the pictures at the engine's process sizes (cropped
// centrally to 16:9) and at their own size, 30 frames a second.
struct StillCase {
    const char* name;
    cv::Size size;  // empty: the picture's own
};

void PrintTo(const StillCase& c, std::ostream* os) { *os << c.name; }

class TopDownStillTest : public TopDownPhotoTest, public ::testing::WithParamInterface<StillCase> {
protected:
    // top: the 16:9 band from the picture's top, else its middle.
    cv::Mat Still(const char* picture, bool top = false) {
        const cv::Mat photo = cv::imread(std::string(kPhotoFolder) + picture);
        if (photo.empty()) return {};
        const cv::Mat rgba = Rgba(photo);
        const cv::Size size = GetParam().size;
        if (size.empty()) return rgba;
        const double ratio = static_cast<double>(size.width) / size.height;
        cv::Rect crop(0, 0, rgba.cols, rgba.rows);
        if (rgba.cols > rgba.rows * ratio) {
            crop.width = static_cast<int>(std::lround(rgba.rows * ratio));
            crop.x = (rgba.cols - crop.width) / 2;
        } else {
            crop.height = static_cast<int>(std::lround(rgba.cols / ratio));
            crop.y = top ? 0 : (rgba.rows - crop.height) / 2;
        }
        cv::Mat frame;
        cv::resize(rgba(crop), frame, size, 0, 0, cv::INTER_AREA);
        return frame;
    }
    std::unique_ptr<Detector> MakeFor(const cv::Mat& frame, int persons) {
        return std::make_unique<Detector>(cv::Size2d(frame.cols, frame.rows), *detectorModel_, *landmarkModel_, FourThreads(),
                                          "pose_landmark_full", persons);
    }
};

// Everyone in these pictures stands upright.
void ExpectUpright(const PoseResult& result, int frame) {
    for (const auto& pose : result.poses) {
        const double hips = (pose->LeftHip().y + pose->RightHip().y) / 2.0;
        EXPECT_LT(pose->Nose().y, hips) << "frame " << frame << ": nose below the hips";
        EXPECT_LT(pose->Chest().y, hips) << "frame " << frame << ": shoulders below the hips";
    }
}

TEST_P(TopDownStillTest, OnePersonWithTwoSlotsIsOnePoseOnEveryFrame) {
    const cv::Mat frame = Still("messi5.jpg");
    if (frame.empty()) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "messi5.jpg is missing (Debian package opencv-doc)");
    auto detector = MakeFor(frame, 2);
    for (int f = 0; f < 60; ++f) {
        const auto result = detector->Predict(frame, f / 30.0);
        ASSERT_EQ(result.poses.size(), 1u) << "frame " << f;
        ExpectUpright(result, f);
        ExpectNodesInside(result, frame.size());
    }
    EXPECT_LE(detector->detectorRuns, 60) << "at most one detector run a frame";
}

TEST_P(TopDownStillTest, APersonCutByTheFrameEdgeIsKeptOnceFound) {
    // Two people: one with the ball on the left, one cut by the right edge.
    // The picture's 16:9 band from the top, so that the person at the edge keeps their head.
    const cv::Mat frame = Still("basketball2.png", true);
    if (frame.empty()) JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "basketball2.png is missing (Debian package opencv-doc)");
    auto detector = MakeFor(frame, 2);
    std::optional<int> leftFound, rightFound;
    for (int f = 0; f < 60; ++f) {
        const auto result = detector->Predict(frame, f / 30.0);
        ASSERT_LE(result.poses.size(), 2u);
        ExpectUpright(result, f);
        bool left = false, right = false;
        for (const auto& pose : result.poses) (pose->Chest().x < frame.cols / 2 ? left : right) = true;
        if (result.poses.size() == 2) EXPECT_TRUE(left && right) << "frame " << f << ": two poses on one person";
        if (leftFound) EXPECT_TRUE(left) << "frame " << f << ": the left person was dropped";
        if (rightFound) EXPECT_TRUE(right) << "frame " << f << ": the person at the edge was dropped";
        if (left && !leftFound) leftFound = f;
        if (right && !rightFound) rightFound = f;
    }
    EXPECT_TRUE(leftFound.has_value());
    if (GetParam().size.empty()) EXPECT_TRUE(rightFound.has_value()) << "the person at the edge is found in the whole picture";
    std::printf("[          ] %s: left from frame %d, right from frame %d\n", GetParam().name, leftFound.value_or(-1),
                rightFound.value_or(-1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TopDownStillTest,
                         ::testing::Values(StillCase{"256x144", {256, 144}}, StillCase{"640x360", {640, 360}},
                                           StillCase{"1280x720", {1280, 720}}, StillCase{"own", {}}),
                         [](const auto& info) { return std::string(info.param.name == std::string("own") ? "OwnSize" : "") +
                                                       (info.param.name == std::string("own") ? "" : std::string("At") + info.param.name); });

}  // namespace
