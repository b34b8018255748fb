#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <optional>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/TopDownTrovaPoseDetector.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/Requirements.h"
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
// feeds fully connected layers with zero weights and the constants as biases.
std::vector<std::uint8_t> ConstantModel(int inputSize, const std::vector<std::vector<int>>& outputShapes,
                                        const std::vector<std::vector<float>>& outputs) {
    TestModelBuilder m;
    const int x = m.AddTensor({1, inputSize, inputSize, 3}, "input");
    const int axes = m.AddIntConstant({2}, {1, 2});
    const int mean = m.AddTensor({1, 3}, "mean");
    m.AddOperator(fb::BuiltinOperator::MEAN, {x, axes}, {mean}, fb::BuiltinOptions::ReducerOptions,
                  [](auto& b) { return fb::CreateReducerOptions(b, false).Union(); });
    std::vector<int> outs;
    for (size_t o = 0; o < outputs.size(); ++o) {
        const int units = static_cast<int>(outputs[o].size());
        const int w = m.AddConstant({units, 3}, std::vector<float>(static_cast<size_t>(units) * 3, 0.0f));
        const int bias = m.AddConstant({units}, outputs[o]);
        const int flat = m.AddTensor({1, units}, "flat" + std::to_string(o));
        m.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {mean, w, bias}, {flat});
        const int shape = m.AddIntConstant({static_cast<int>(outputShapes[o].size())}, outputShapes[o]);
        const int out = m.AddTensor(outputShapes[o], "out" + std::to_string(o));
        m.AddOperator(fb::BuiltinOperator::RESHAPE, {flat, shape}, {out});
        outs.push_back(out);
    }
    m.SetInputs({x});
    m.SetOutputs(outs);
    return m.Finish();
}

constexpr int kAnchors = 2254;
constexpr float kLow = -100.0f;

// A detector that always finds one person: anchor `anchor`, hips at the anchor centre, the
// full-body scale point `reach` detector pixels above.
std::vector<std::uint8_t> FakeDetector(int anchor, float reach) {
    std::vector<float> boxes(static_cast<size_t>(kAnchors) * 12, 0.0f);
    std::vector<float> scores(kAnchors, kLow);
    float* box = &boxes[static_cast<size_t>(anchor) * 12];
    box[2] = box[3] = 2 * reach;
    box[7] = -reach;  // key point 1, y
    scores[anchor] = 10.0f;
    return ConstantModel(224, {{1, kAnchors, 12}, {1, kAnchors, 1}}, {boxes, scores});
}

// A landmark network that always sees an upright person filling the crop: body points spread
// over the crop's middle, the region centre at the crop centre and the scale point `reach` crop
// pixels above it; visibilities 5 (sigmoid 0.99).
std::vector<std::uint8_t> FakeLandmarks(float presence, float reach = 100.0f, float value = 0.0f, float visibility = 5.0f) {
    std::vector<float> values(39 * 5, 0.0f);
    for (int i = 0; i < 33; ++i) {
        values[i * 5 + 0] = 80.0f + static_cast<float>(i % 6) * 20.0f;
        values[i * 5 + 1] = 40.0f + static_cast<float>(i) * 5.0f;  // nose (0) at the top, ankles low
        values[i * 5 + 3] = visibility;
    }
    values[33 * 5 + 0] = 128, values[33 * 5 + 1] = 128;
    values[34 * 5 + 0] = 128, values[34 * 5 + 1] = 128 - reach;
    if (value != 0.0f) values[6] = value;  // landmark 1, y
    return ConstantModel(256, {{1, 195}, {1, 1}}, {values, {presence}});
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
    const auto first = detector->Predict(frame);
    ASSERT_EQ(first.poses.size(), 1u);
    const auto runs = detector->detectorRuns;
    // The whole frame, the three squares of its height and one smaller square.
    EXPECT_EQ(runs, 5);
    ASSERT_EQ(detector->regions.size(), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(detector->Predict(frame).poses.size(), 1u);
    EXPECT_EQ(detector->detectorRuns, runs) << "a confident person's landmarks give the next region";
    // Every confirmEveryFrames frames the detector checks the tracked person, who stays.
    for (int i = 0; i < 4 * detector->confirmEveryFrames; ++i) ASSERT_EQ(detector->Predict(frame).poses.size(), 1u) << i;
    EXPECT_EQ(detector->detectorRuns, runs + 4 * 5);
    ExpectNodesInside(first, frame.size());
    const Pose& pose = *first.poses[0];
    EXPECT_LT(pose.Nose().y, pose.RightHip().y);
    EXPECT_NEAR(pose.Chest().x, (pose.LeftShoulder().x + pose.RightShoulder().x) / 2.0, 1.0);
    EXPECT_NEAR(pose.Chest().y, (pose.LeftShoulder().y + pose.RightShoulder().y) / 2.0, 1.0);
    EXPECT_NEAR(pose.Chest().confidence, 1.0f / (1.0f + std::exp(-5.0f)), 1e-5f);
}

TEST_F(TopDownFixtureTest, ARegionTheDetectorNeverConfirmsIsDropped) {
    // The detector finds its person at anchor 1000; a second, three times larger region is followed
    // by the landmark network but overlaps no detection enough to be confirmed.
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(1.0f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    detector->Predict(frame);
    ASSERT_FALSE(detector->regions.empty());
    Detector::Region stray = detector->regions[0];
    stray.size *= 3;
    detector->regions = {detector->regions[0], stray};
    const float normal = detector->regions[0].size;
    auto strayTracked = [&] {
        return std::any_of(detector->regions.begin(), detector->regions.end(),
                           [&](const Detector::Region& r) { return r.size > 2 * normal; });
    };
    int frames = 0;
    while (strayTracked() && frames < 10 * detector->confirmEveryFrames) {
        detector->Predict(frame);
        ++frames;
    }
    EXPECT_FALSE(strayTracked());
    EXPECT_GT(frames, detector->confirmEveryFrames) << "dropped on the second missed check, not the first";
    EXPECT_LE(frames, 2 * detector->confirmEveryFrames);
}

TEST_F(TopDownFixtureTest, AnUnsurePersonGivesNoPoseAndTheDetectorRunsAgain) {
    auto detector = Make(FakeDetector(1000, 40), FakeLandmarks(0.2f), 2);
    const cv::Mat frame = GrayFrame(256, 144);
    EXPECT_TRUE(detector->Predict(frame).poses.empty());
    EXPECT_TRUE(detector->regions.empty());
    EXPECT_TRUE(detector->Predict(frame).poses.empty());
    EXPECT_EQ(detector->detectorRuns, 2 * 5);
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
    const auto result = detector->Predict(frame);
    ASSERT_EQ(result.poses.size(), 2u);
    const bool firstIsLeft = result.poses[0]->Chest().x < result.poses[1]->Chest().x;
    const Pose& left = *result.poses[firstIsLeft ? 0 : 1];
    const Pose& right = *result.poses[firstIsLeft ? 1 : 0];
    ExpectPerson(left, {cv::Rect(0, 20, 320, 180)});
    ExpectPerson(right, {cv::Rect(320, 20, 320, 180)});
    ExpectNodesInside(result, frame.size());
    // With one slot, only one of them.
    EXPECT_EQ(Make(1)->Predict(frame).poses.size(), 1u);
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

}  // namespace
