/*
 * Tests the hand landmark detector and the two engines built on it, mostly with small networks
 * that the tests write themselves and whose outputs are fixed in advance. A test sets up a
 * TestEngine and an AssetsFolder, writes its networks there and only then constructs the detector
 * or engine, because construction is when the networks are loaded. Frames go in through Process
 * and results come back through the captureHandPoseDetection event, so expected pixels can be
 * worked out by hand from the constants. The photograph tests run the published networks instead
 * and first check that these and the pictures are present.
 */
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/hands/DerivedHandPoseDetectionEngine.h"
#include "bodytracking/hands/HandPoseDetectionEngine.h"
#include "bodytracking/hands/MediaPipeHandLandmarkDetector.h"
#include "bodytracking/hands/MediaPipePalmDetector.h"
#include "engine/testing/Requirements.h"
#include "engine/testing/TestEngine.h"
#include "platform/nn/tests/TestModelBuilder.h"

using namespace Lumo;
namespace fb = platform::nn::tflite;

namespace {

constexpr const char* kHandLandmarkHandPhoto = "/usr/share/doc/opencv-doc/opencv4/html/handSrc.jpg";
constexpr const char* kNoHandPhoto = "/usr/share/doc/opencv-doc/examples/data/fruits.jpg";

// Without JH_SOURCE_DIR this is the working directory, so the published models are then found only
// when the tests run from the repository root.
std::string HandLandmarkSourceDir() {
    const char* root = std::getenv("JH_SOURCE_DIR");
    return root ? root : ".";
}

// A streaming-assets folder of the test's own, with JH_ASSETS_DIR pointing at it (or at the
// repository's assets/ for the published models).
class AssetsFolder {
public:
    // The old value is saved before either branch overwrites it, so the destructor can put it
    // back. The repository branch returns with root_ still empty, which marks the folder as not
    // owned by this object.
    explicit AssetsFolder(bool repository = false) {
        if (const char* old = std::getenv("JH_ASSETS_DIR")) old_ = old;
        if (repository) {
            setenv("JH_ASSETS_DIR", (HandLandmarkSourceDir() + "/assets").c_str(), 1);
            return;
        }
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // several folders of one process apart, such as those made in a loop of cases.
        root_ = std::filesystem::temp_directory_path() / ("bodytracking-hands-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(root_ / "mlModels");
        setenv("JH_ASSETS_DIR", root_.c_str(), 1);
    }
    // An empty old_ stands for a variable that was not set before, so it is removed again instead
    // of being set to an empty string.
    ~AssetsFolder() {
        if (old_.empty()) unsetenv("JH_ASSETS_DIR");
        else setenv("JH_ASSETS_DIR", old_.c_str(), 1);
        // Only a folder made by the constructor is deleted. In repository mode root_ is empty and
        // the repository's assets stay untouched.
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }
    // For a folder of the test's own only, since root_ is empty in repository mode. Call it before
    // constructing the detector or engine that is to load the file; writing the same name again
    // replaces the contents.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(root_ / "mlModels" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
    std::string old_;
};

// Networks whose outputs are constants: zero-weighted fully connected heads over the input's
// mean colour, so the whole graph runs on the image.
class ConstantModel {
public:
    explicit ConstantModel(int side) {
        input_ = m_.AddTensor({1, side, side, 3}, "image");
        // Axes 1 and 2 are height and width. Averaging over them without keeping the dimensions
        // turns {1, side, side, 3} into {1, 3}, one mean for each colour channel, which every head
        // then takes as its input.
        const int axes = m_.AddIntConstant({2}, {1, 2});
        mean_ = m_.AddTensor({1, 3}, "mean");
        m_.AddOperator(fb::BuiltinOperator::MEAN, {input_, axes}, {mean_}, fb::BuiltinOptions::ReducerOptions,
                       [](flatbuffers::FlatBufferBuilder& b) { return fb::CreateReducerOptions(b, false).Union(); });
    }
    // Adds one output that is the same for any image: each of the n values is 0 x mean colour +
    // bias, and the bias is the wanted value. The shape must hold exactly values.size() elements,
    // as the reshape can't change their number.
    void Head(const std::vector<int>& shape, const std::vector<float>& values) {
        const int n = static_cast<int>(values.size());
        const int w = m_.AddConstant({n, 3}, std::vector<float>(static_cast<std::size_t>(n) * 3, 0.0f));
        const int bias = m_.AddConstant({n}, values);
        const int flat = m_.AddTensor({1, n});
        m_.AddOperator(fb::BuiltinOperator::FULLY_CONNECTED, {mean_, w, bias}, {flat}, fb::BuiltinOptions::FullyConnectedOptions,
                       [](flatbuffers::FlatBufferBuilder& b) { return fb::CreateFullyConnectedOptions(b).Union(); });
        // The fully connected result already has the shape {1, n}, so a head with two dimensions
        // needs no reshape. The code takes it for granted that such a shape is {1, values.size()}.
        if (shape.size() == 2) {
            outputs_.push_back(flat);
            return;
        }
        const int shapeTensor = m_.AddIntConstant({static_cast<int>(shape.size())}, shape);
        const int out = m_.AddTensor(shape);
        m_.AddOperator(fb::BuiltinOperator::RESHAPE, {flat, shapeTensor}, {out});
        outputs_.push_back(out);
    }
    // Call it once, after the last Head, because the list of outputs is handed to the builder
    // here.
    std::vector<std::uint8_t> Finish() {
        m_.SetInputs({input_});
        m_.SetOutputs(outputs_);
        return m_.Finish();
    }

private:
    platform::nn::testing::TestModelBuilder m_;
    int input_ = 0;
    int mean_ = 0;
    // Tensor indexes in the order of the Head calls. That order becomes the order of the network's
    // outputs, by which the detector tells them apart.
    std::vector<int> outputs_;
};

// 21 landmarks spread over the upper middle of the 224 input, pointing up: node k at
// (92 + 10 (k % 5), 200 - 8 k).
std::vector<float> Landmarks(int perNode) {
    // With perNode 2 this gives 42 values and with 3 it gives 63, the extra one being a constant
    // depth of -5. Node 4, for example, is at (92 + 40, 200 - 32) = (132, 168).
    std::vector<float> values;
    for (int k = 0; k < 21; ++k) {
        values.push_back(92.0f + 10 * (k % 5));
        values.push_back(200.0f - 8 * k);
        if (perNode == 3) values.push_back(-5.0f);
    }
    return values;
}

// The heads must stay in this order: landmarks, presence, handedness, metric landmarks. Handedness
// 0.8 rounds to 1, the right hand, and each metric coordinate of 0.01 m comes out as 1 cm. A count
// other than 42 or 63 gets a filler of ones, for networks that the detector has to refuse.
std::vector<std::uint8_t> LandmarkModel(float presence, int landmarkCount = 63) {
    ConstantModel model(224);
    model.Head({1, landmarkCount}, landmarkCount == 42 ? Landmarks(2) : landmarkCount == 63 ? Landmarks(3)
                                                                                            : std::vector<float>(landmarkCount, 1.0f));
    model.Head({1, 1}, {presence});
    model.Head({1, 1}, {0.8f});
    model.Head({1, 63}, std::vector<float>(63, 0.01f));
    return model.Finish();
}

// A palm network (192) finding an upright palm of 40 input pixels at each given anchor.
std::vector<std::uint8_t> PalmModel(const std::vector<int>& anchorIndexes) {
    // The anchors come from the options the detector itself uses for this model, so the number of
    // rows and the meaning of each index agree with how it decodes the outputs.
    const auto anchors = SsdAnchorsCalculator::Generate(MediaPipePalmDetector::AnchorOptions(PalmDetectorModel::palm_detection_192_full));
    // Each anchor has 18 values: box centre offset x and y, box width and height, then x and y of
    // seven key points. Offsets are in input pixels from the anchor's centre, so zeros leave the
    // box centred on the anchor.
    std::vector<float> boxes(anchors.size() * 18, 0.0f);
    // The scores are raw network values. -10 keeps an anchor well below being a palm and 10 lifts
    // it well above, so only the given indexes are found and an empty list gives a network that
    // sees no palm.
    std::vector<float> scores(anchors.size(), -10.0f);
    for (int index : anchorIndexes) {
        scores[index] = 10.0f;
        float* o = boxes.data() + static_cast<std::size_t>(index) * 18;
        o[2] = o[3] = 40.0f;
        // Key point k has its y at 4 + 2k + 1. With both x offsets left at zero, 15 below and 15
        // above the centre give a vertical line, so the palm needs no turning.
        o[4 + 2 * 0 + 1] = 15.0f;   // wrist below
        o[4 + 2 * 2 + 1] = -15.0f;  // middle-finger base above
    }
    ConstantModel model(192);
    model.Head({1, static_cast<int>(anchors.size()), 18}, boxes);
    model.Head({1, static_cast<int>(anchors.size()), 1}, scores);
    return model.Finish();
}

// Anchors near (x, y) of the 192 input.
int AnchorNear(float x, float y) {
    // Anchor centres are fractions of the input side and are scaled by 192 before they are
    // compared with the pixel position.
    const auto anchors = SsdAnchorsCalculator::Generate(MediaPipePalmDetector::AnchorOptions(PalmDetectorModel::palm_detection_192_full));
    int best = 0;
    double bestDistance = 1e9;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const double d = std::hypot(anchors[i].x * 192 - x, anchors[i].y * 192 - y);
        // The strict comparison keeps the first of several equally near anchors, so the result is
        // the same on each run even when anchors share a centre.
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

// All other settings keep their defaults. The tests rely on these: the 192 full palm network, the
// 224 full landmark network and two hands wanted.
HandDetectionConfig CpuSettings() {
    HandDetectionConfig settings;
    settings.processorType = ProcessorType::CPU;
    return settings;
}

// Scales to the given width and keeps the proportions, with the height rounded down: 640 x 480 at
// width 256 becomes 256 x 480 x 256 / 640 = 192. The file has to exist, because imread gives an
// empty image for a missing one and the height is divided by its width. The result has four
// channels, like the other frames given to the engines here.
cv::Mat Photo(const char* path, int width) {
    const cv::Mat bgr = cv::imread(path);
    cv::Mat resized, rgba;
    cv::resize(bgr, resized, {width, bgr.rows * width / bgr.cols}, 0, 0, cv::INTER_AREA);
    cv::cvtColor(resized, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

// Looks in the same folder that AssetsFolder(true) points the detectors to, so a model found here
// is the one that will be loaded.
bool HandLandmarkHasModel(const std::string& name) {
    return std::filesystem::exists(HandLandmarkSourceDir() + "/assets/mlModels/" + name + ".tflite");
}

// A macro and not a function, so that the skip macro expands inside the test body itself. Use it
// as the first statement of a test, before anything loads a model or reads a photograph. The
// caller supplies the final semicolon.
#define REQUIRE_PUBLISHED_MODELS(landmarkModel)                                                                                    \
    if (!HandLandmarkHasModel("palm_detection_192_full") || !HandLandmarkHasModel(landmarkModel))                                                          \
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "palm and " << landmarkModel << " models are not in assets/mlModels (scripts/fetch-models)"); \
    if (!std::filesystem::exists(kHandLandmarkHandPhoto) || !std::filesystem::exists(kNoHandPhoto))                                           \
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "photographs of Debian package opencv-doc are missing")

}  // namespace

// The number of landmark values decides: 63 = 21 x 3 means three dimensions and 42 = 21 x 2 means
// two. 50 does not divide among 21 nodes, and 21 would leave a single value for each node, so both
// make the constructor throw.
TEST(HandLandmarkModelTest, OutputShapesDecideTheDimensionOrRefuseTheModel) {
    engine::testing::TestEngine test;
    struct Case {
        int landmarkCount;
        bool accepted;
        MediaPipeHandLandmarkDetector::Dimension dim;
    };
    const Case cases[] = {{63, true, MediaPipeHandLandmarkDetector::Dimension::Three},
                          {42, true, MediaPipeHandLandmarkDetector::Dimension::Two},
                          {50, false, {}},
                          {21, false, {}}};
    for (const Case& c : cases) {
        // A new folder for each case, so the same file name can hold a different network each
        // time.
        AssetsFolder assets;
        assets.Write("hand_landmark_224_lite.tflite", LandmarkModel(0.9f, c.landmarkCount));
        if (!c.accepted) {
            EXPECT_THROW(MediaPipeHandLandmarkDetector(HandPoseModel::hand_landmark_224_lite, ProcessorType::CPU), std::runtime_error)
                << c.landmarkCount;
            continue;
        }
        MediaPipeHandLandmarkDetector detector(HandPoseModel::hand_landmark_224_lite, ProcessorType::CPU);
        ASSERT_TRUE(detector.interpreter);
        EXPECT_EQ(detector.dim, c.dim);
        EXPECT_EQ(detector.output0.size(), static_cast<std::size_t>(c.landmarkCount));
        EXPECT_EQ(detector.mlInputSize, cv::Size(224, 224));
        // A 112 x 112 region: landmarks at half the input's pixels.
        const HandPose pose = detector.Detect(cv::Mat(112, 112, CV_8UC4, cv::Scalar(10, 20, 30, 255)));
        EXPECT_FLOAT_EQ(pose.confidence, 0.9f);
        EXPECT_EQ(pose.handedness, Handedness::Right);
        // Node 2 lies at (92 + 10 x 2, 200 - 8 x 2) = (112, 184) in the 224 input, and results are
        // given in pixels of the region passed in.
        EXPECT_EQ(pose.nodes[2]->x, 56);   // 112 / 2
        EXPECT_EQ(pose.nodes[2]->y, 92);   // 184 / 2
        // The test network has a metric head in both cases, so it is the two-dimensional landmark
        // output alone that makes the detector leave the metric nodes out.
        EXPECT_EQ(pose.HasMetricScaleNodes(), c.landmarkCount == 63);
        EXPECT_THROW(detector.Detect(cv::Mat()), std::invalid_argument);
    }
    // The palm network is not a landmark network.
    AssetsFolder assets;
    assets.Write("hand_landmark_224_lite.tflite", PalmModel({}));
    EXPECT_THROW(MediaPipeHandLandmarkDetector(HandPoseModel::hand_landmark_224_lite, ProcessorType::CPU), std::runtime_error);
}

// A missing landmark file does not make the constructor throw, unlike a file with wrong shapes: it
// is logged, and the failure shows in the task of each job. The palm network is present and finds
// a palm, so the landmark network is the only thing lacking.
TEST(HandPoseDetectionEngineTest, MissingModelIsLoggedAndEveryJobFails) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    assets.Write("palm_detection_192_full.tflite", PalmModel({AnchorNear(96, 96)}));
    HandPoseDetectionEngine handEngine(CpuSettings());
    EXPECT_TRUE(test.log().Contains("mlModels/hand_landmark_224_full.tflite doesn't exist"));
    int events = 0;
    handEngine.captureHandPoseDetection.Add([&](const HandPoseDetection&) { ++events; });
    const cv::Mat frame(192, 192, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    // The second round shows that the failure lasts and that a faulted job does not block the next
    // one.
    for (int i = 0; i < 2; ++i) {
        handEngine.Process(frame, false);
        EXPECT_TRUE(handEngine.task.IsFaulted());
    }
    EXPECT_EQ(events, 0);
}

// The engine wants two hands. With one in view it has to look for palms again in the next job,
// with two it can cut its regions around the last landmarks, and the test tells these paths apart
// by taking the palm network away.
TEST(HandPoseDetectionEngineTest, PalmsUntilEnoughHandsThenTheirOwnLandmarks) {
    engine::testing::TestEngine test;
    for (int palmsInView : {1, 2}) {
        SCOPED_TRACE(palmsInView);
        AssetsFolder assets;
        // Centres of anchors of the finest layer (stride 8).
        std::vector<int> anchors = {AnchorNear(52, 100)};
        // The requested points are exact anchor centres, 52 = 6.5 x 8, 100 = 12.5 x 8 and 140 =
        // 17.5 x 8, so the palm boxes are centred there without any offset.
        if (palmsInView == 2) anchors.push_back(AnchorNear(140, 100));
        assets.Write("palm_detection_192_full.tflite", PalmModel(anchors));
        assets.Write("hand_landmark_224_full.tflite", LandmarkModel(0.9f));
        HandPoseDetectionEngine handEngine(CpuSettings());
        std::vector<HandPoseDetection> seen;
        handEngine.captureHandPoseDetection.Add([&](const HandPoseDetection& d) { seen.push_back(d); });
        const cv::Mat frame(192, 192, CV_8UC4, cv::Scalar(10, 20, 30, 255));
        // With false the job runs within the call, so the task has ended and the event has been
        // raised when Process returns.
        handEngine.Process(frame, false);
        ASSERT_FALSE(handEngine.task.IsFaulted());
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen[0].hands.size(), static_cast<std::size_t>(palmsInView));
        EXPECT_EQ(seen[0].frameSize, glm::vec2(192, 192));
        // The first hand's region: palm box 40 wide at (52, 100), moved up by 13.2, 112 wide; an
        // upright region keeps the landmarks' layout (scaled by 112 / 224).
        const HandPose& hand = seen[0].hands[0];
        EXPECT_EQ(hand.frameSize, glm::vec2(192, 192));
        // The region's top left corner is (-4, 30.8), partly outside the frame. Node 0 is then
        // expected at (-4 + 92 / 2, 30.8 + 200 / 2) = (42, 130.8), and the tolerance of 2 takes up
        // the rounding to whole pixels.
        const cv::Point2d offset(52 - 56, 100 - 13.2 - 56);
        for (int k : {0, 4, 20}) {
            EXPECT_NEAR(hand.nodes[k]->x, offset.x + (92 + 10 * (k % 5)) * 0.5, 2) << k;
            EXPECT_NEAR(hand.nodes[k]->y, offset.y + (200 - 8 * k) * 0.5, 2) << k;
        }
        ASSERT_TRUE(hand.metricScaleNodes[0]);
        EXPECT_FLOAT_EQ(hand.metricScaleNodes[0]->x, 1.0f);
        // One duration is recorded for each hand, but only one total for the job.
        EXPECT_EQ(handEngine.accPerHandLandmarkDetectionTime.numbers.size(), static_cast<std::size_t>(palmsInView));
        EXPECT_EQ(handEngine.accTotalHandLandmarkDetectionTime.numbers.size(), 1u);

        // Without the palm network a job on the palm path fails; following hands does not need it.
        handEngine.palmDetector->interpreter.reset();
        handEngine.Process(frame, false);
        // One hand is fewer than the two wanted, so this job needs the palm network, faults and
        // raises no event: seen keeps its single entry.
        if (palmsInView == 1) {
            EXPECT_EQ(handEngine.DebugLines().back(), "Using palm detection");
            EXPECT_TRUE(handEngine.task.IsFaulted());
            EXPECT_EQ(seen.size(), 1u);
            continue;
        }
        ASSERT_FALSE(handEngine.task.IsFaulted());
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].hands.size(), 2u);
        EXPECT_EQ(handEngine.DebugLines().back(), "Using previous landmarks");

        // A hand just below the threshold is dropped, its duration still counted; with fewer
        // hands than wanted the next job goes back to the palm network.
        handEngine.confidenceThreshold = std::nextafter(0.9f, 1.0f);
        handEngine.Process(frame, false);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_TRUE(seen[2].hands.empty());
        // Two durations from each of the three jobs so far. The dropped hands count too, because
        // their regions had been run before the threshold was applied.
        EXPECT_EQ(handEngine.accPerHandLandmarkDetectionTime.numbers.size(), 6u);
        // The line tells what the next job will use. The job just done followed the earlier
        // landmarks, or it would have faulted without the palm network.
        EXPECT_EQ(handEngine.DebugLines().back(), "Using palm detection");
        handEngine.Process(frame, false);
        EXPECT_TRUE(handEngine.task.IsFaulted());
        EXPECT_EQ(seen.size(), 3u);
    }
}

// Covers the path through a worker: the caller goes on at once, a frame that arrives during a job
// is dropped, and the result is seen after the test engine has been run for a while.
TEST(HandPoseDetectionEngineTest, AsyncJobsRunOnAWorkerAndSkipFramesMeanwhile) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    assets.Write("palm_detection_192_full.tflite", PalmModel({AnchorNear(96, 96)}));
    assets.Write("hand_landmark_224_full.tflite", LandmarkModel(0.9f, 42));
    HandPoseDetectionEngine handEngine(CpuSettings());
    int events = 0;
    handEngine.captureHandPoseDetection.Add([&](const HandPoseDetection& d) {
        ++events;
        EXPECT_EQ(d.hands.size(), 1u);
    });
    cv::Mat frame(192, 192, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    handEngine.Process(frame, true);
    frame.setTo(cv::Scalar(0, 0, 0, 0));  // the job works on its own copy
    // The first job is still pending here, so this frame starts no second one and the event count
    // ends at 1.
    handEngine.Process(frame, true);
    // Keeps the test engine running until the job has ended, with an upper limit so that a job
    // that never ends fails the test instead of hanging it.
    ASSERT_TRUE(test.RunUntil([&] { return !handEngine.task.IsPending(); }, 50'000'000));
    EXPECT_FALSE(handEngine.task.IsFaulted());
    EXPECT_EQ(events, 1);
    const auto lines = handEngine.DebugLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "palm mdl: palm_detection_192_full");
    EXPECT_EQ(lines[1], "hp mdl: hand_landmark_224_full");
    // rfind with position 0 finds the text only at the very start, so it serves as a starts-with
    // test. The measured time behind it differs from run to run and is not compared.
    EXPECT_EQ(lines[2].rfind("hp per lat: ", 0), 0u);
    EXPECT_EQ(lines[3].substr(lines[3].size() - 2), "ms");
}

// A hand that cannot be cut out still raises an event, with no pose and no debug image, so a
// listener gets an answer for each hand it asked for. A job without a player or a frame raises
// none.
TEST(DerivedHandPoseDetectionEngineTest, HandsWithoutBoxOrForearmAreRaisedEmpty) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    assets.Write("hand_landmark_224_full.tflite", LandmarkModel(0.2f));
    DerivedHandPoseDetectionEngine derived(
        std::make_shared<MediaPipeHandLandmarkDetector>(HandPoseModel::hand_landmark_224_full, ProcessorType::CPU));
    std::vector<DerivedHandPoseDetection> seen;
    derived.captureHandPoseDetection.Add([&](const DerivedHandPoseDetection& d) { seen.push_back(d); });

    auto pose = std::make_shared<Pose>();
    // The forearm runs from the elbow at (100, 60) straight up to the wrist at (100, 40), so the
    // right hand's region is not turned and expected positions need only a scale and an offset.
    pose->RightElbow().x = 100, pose->RightElbow().y = 60, pose->RightElbow().isDetected = true;
    pose->RightWrist().x = 100, pose->RightWrist().y = 40, pose->RightWrist().isDetected = true;
    pose->LeftWrist().x = 30, pose->LeftWrist().y = 40, pose->LeftWrist().isDetected = true;  // left elbow not detected
    (*pose->handBoxes)[1] = std::make_shared<cv::Rect2d>(90, 20, 20, 20);
    (*pose->handBoxes)[0] = std::make_shared<cv::Rect2d>(20, 20, 20, 20);
    PoseDetection detection;
    detection.frame = std::make_shared<cv::Mat>(96, 160, CV_8UC4, cv::Scalar(50, 60, 70, 255));
    // The pose is put in slot 0, the player slot that the engine reads.
    detection.playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{std::make_shared<PlayerPose>(pose, 1.0, 0)};

    derived.Process(detection, {0, 1}, false, true);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].handIndex, 0);
    EXPECT_FALSE(seen[0].handPose);
    EXPECT_TRUE(seen[0].debugImage.empty());
    EXPECT_EQ(seen[1].handIndex, 1);
    ASSERT_TRUE(seen[1].handPose);
    // No threshold: a presence of 0.2 is kept. The region is 50 wide around (100, 30), upright.
    EXPECT_FLOAT_EQ(seen[1].handPose->confidence, 0.2f);
    // The debug image is the region itself: the 20 wide hand box enlarged to 2.5 x 20 = 50.
    EXPECT_EQ(seen[1].debugImage.size(), cv::Size(50, 50));
    // Node 0 is at (92, 200) in the network's input. The region starts at (100 - 25, 30 - 25) =
    // (75, 5), which gives about (95.5, 49.6).
    EXPECT_NEAR(seen[1].handPose->nodes[0]->x, 75 + 92 * 50 / 224.0, 2);
    EXPECT_NEAR(seen[1].handPose->nodes[0]->y, 5 + 200 * 50 / 224.0, 2);
    // The last result is stored under the hand's index even when it holds no pose, so the entry
    // for hand 0 exists while its handPose is null.
    ASSERT_TRUE(derived.lastHandPoseDetectionByHandIndex[1]);
    EXPECT_FALSE(derived.lastHandPoseDetectionByHandIndex[0]->handPose);

    // Nothing to do without slot 0's pose or without a frame.
    PoseDetection noFrame = detection;
    // The copy has its own pointer to the same frame, so resetting it leaves detection.frame
    // intact for the case below.
    noFrame.frame.reset();
    derived.Process(noFrame, {0, 1}, false, false);
    PoseDetection noPlayer;
    noPlayer.frame = detection.frame;
    derived.Process(noPlayer, {1}, false, false);
    EXPECT_EQ(seen.size(), 2u);
}

// Uses a detector that takes two regions in one run. The network gives the same landmarks for
// both, so only the mapping into each region can make the results differ.
TEST(DerivedHandPoseDetectionEngineTest, BothHandsInOneRunEachMappedIntoItsOwnRegion) {
    engine::testing::TestEngine test;
    AssetsFolder assets;
    assets.Write("hand_landmark_224_full.tflite", LandmarkModel(0.7f));
    auto detector = std::make_shared<MediaPipeHandLandmarkDetector>(HandPoseModel::hand_landmark_224_full, ProcessorType::CPU, 2);
    ASSERT_EQ(detector->interpreter->MaxBatchSize(), 2);
    DerivedHandPoseDetectionEngine derived(detector);
    std::vector<DerivedHandPoseDetection> seen;
    derived.captureHandPoseDetection.Add([&](const DerivedHandPoseDetection& d) { seen.push_back(d); });

    auto pose = std::make_shared<Pose>();
    pose->LeftElbow().x = 30, pose->LeftElbow().y = 60, pose->LeftElbow().isDetected = true;
    pose->LeftWrist().x = 30, pose->LeftWrist().y = 40, pose->LeftWrist().isDetected = true;
    pose->RightElbow().x = 100, pose->RightElbow().y = 60, pose->RightElbow().isDetected = true;
    pose->RightWrist().x = 100, pose->RightWrist().y = 40, pose->RightWrist().isDetected = true;
    (*pose->handBoxes)[0] = std::make_shared<cv::Rect2d>(20, 20, 20, 20);
    (*pose->handBoxes)[1] = std::make_shared<cv::Rect2d>(90, 20, 20, 20);
    PoseDetection detection;
    detection.frame = std::make_shared<cv::Mat>(96, 160, CV_8UC4, cv::Scalar(50, 60, 70, 255));
    detection.playerPoseByPlayerIndex = std::vector<std::shared_ptr<PlayerPose>>{std::make_shared<PlayerPose>(pose, 1.0, 0)};

    // Right hand first: the results come in the order asked for, each in its own 50-wide region
    // (left one around (30, 30), right one around (100, 30)).
    derived.Process(detection, {1, 0}, false, false);
    ASSERT_EQ(seen.size(), 2u);
    // Indexed by hand, not by position in the results: the left hand's region starts at 30 - 25 =
    // 5 and the right one's at 100 - 25 = 75.
    const double regionLefts[2] = {5, 75};
    for (std::size_t i = 0; i < 2; ++i) {
        const int hand = i == 0 ? 1 : 0;
        EXPECT_EQ(seen[i].handIndex, hand);
        ASSERT_TRUE(seen[i].handPose) << hand;
        EXPECT_FLOAT_EQ(seen[i].handPose->confidence, 0.7f);
        // The expected x is about 25.5 for the left hand and 95.5 for the right. With a tolerance
        // of 2, regions that were swapped would fail.
        EXPECT_NEAR(seen[i].handPose->nodes[0]->x, regionLefts[hand] + 92 * 50 / 224.0, 2) << hand;
        EXPECT_NEAR(seen[i].handPose->nodes[0]->y, 5 + 200 * 50 / 224.0, 2) << hand;
    }
}

class HandPhotoTest : public ::testing::TestWithParam<HandPoseModel> {};

TEST_P(HandPhotoTest, TwentyOneLandmarksOnTheHandOfAPhotograph) {
    REQUIRE_PUBLISHED_MODELS(HandPoseModelName(GetParam()));
    engine::testing::TestEngine test;
    AssetsFolder assets(true);
    HandDetectionConfig settings = CpuSettings();
    settings.handPoseModel = GetParam();
    HandPoseDetectionEngine handEngine(settings);
    std::vector<HandPoseDetection> seen;
    handEngine.captureHandPoseDetection.Add([&](const HandPoseDetection& d) { seen.push_back(d); });

    // The 640 x 480 photograph as a 256 x 192 process frame: an open hand, palm towards the
    // camera, wrist at the left edge, fingers spread to the right up to about x = 220.
    const cv::Mat frame = Photo(kHandLandmarkHandPhoto, 256);
    handEngine.Process(frame, false);
    ASSERT_FALSE(handEngine.task.IsFaulted());
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].hands.size(), 1u);
    const HandPose& hand = seen[0].hands[0];
    EXPECT_GE(hand.confidence, 0.5f);
    for (int k = 0; k < 21; ++k) {
        EXPECT_TRUE(hand.nodes[k]->isDetected);
        // The bounds are wider than the visible hand, because the wrist touches the left edge and
        // the network may place it slightly outside the picture.
        EXPECT_GE(hand.nodes[k]->x, -10) << k;
        EXPECT_LE(hand.nodes[k]->x, 235) << k;
        EXPECT_GE(hand.nodes[k]->y, 0) << k;
        EXPECT_LE(hand.nodes[k]->y, 192) << k;
    }
    // Pointing right: the middle finger's base lies right of the thumb's root, the wrist at the
    // left edge, the finger tips far right of it, the thumb's tip at the top.
    const glm::vec2 orientation = hand.GetOrientationVector2D();
    // An x greater than the size of y means that the hand points within 45 degrees of straight
    // right.
    EXPECT_GT(orientation.x, std::abs(orientation.y)) << orientation.x << ", " << orientation.y;
    EXPECT_LT(hand.nodes[0]->x, 60);
    for (int tip : {8, 12, 16, 20}) EXPECT_GT(hand.nodes[tip]->x, hand.nodes[0]->x + 60) << tip;
    for (int tip : {8, 12, 16, 20}) EXPECT_LT(hand.nodes[4]->y, hand.nodes[tip]->y) << tip;
    // The metric landmarks: about a hand's size (the wrist to the middle finger's tip 10-25 cm).
    ASSERT_TRUE(hand.HasMetricScaleNodes());
    // Metric nodes are in centimetres. The limits of 8 and 30 leave some room around the expected
    // hand size, since the network only estimates it.
    const float length = glm::length(hand.metricScaleNodes[12]->ToVector3() - hand.metricScaleNodes[0]->ToVector3());
    EXPECT_GT(length, 8.0f);
    EXPECT_LT(length, 30.0f);
    // A right hand, palm to the camera, thumb up. The networks take mirrored pictures (as the
    // process frame is), so the unmirrored photograph reads as a left hand...
    EXPECT_EQ(hand.handedness, Handedness::Left);

    // ...and the mirrored one as a right hand, pointing left.
    cv::Mat mirrored;
    cv::flip(frame, mirrored, 1);
    // Clears the remembered hands, so the next job starts from the palm network and not from
    // regions that belong to the previous picture.
    handEngine.lastHandPoseDetection = HandPoseDetection{};
    handEngine.Process(mirrored, false);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[1].hands.size(), 1u);
    EXPECT_EQ(seen[1].hands[0].handedness, Handedness::Right);
    EXPECT_LT(seen[1].hands[0].GetOrientationVector2D().x, -std::abs(seen[1].hands[0].GetOrientationVector2D().y));
    // Flipping a 256 wide picture moves column x to 255 - x and leaves rows alone. The tolerance
    // of 12 is for the network, which does not answer in exact mirror symmetry.
    EXPECT_NEAR(seen[1].hands[0].nodes[12]->x, 255 - hand.nodes[12]->x, 12);
    EXPECT_NEAR(seen[1].hands[0].nodes[12]->y, hand.nodes[12]->y, 12);

    // A photograph without a hand gives none.
    handEngine.lastHandPoseDetection = HandPoseDetection{};
    handEngine.Process(Photo(kNoHandPhoto, 256), false);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].hands.empty());
}

// Several regions in one network run (as the hand-pose engine gives them) come out as each
// region run alone, in their order, also when there are more regions than one run takes.
TEST_P(HandPhotoTest, RegionsRunTogetherEqualRegionsRunAlone) {
    REQUIRE_PUBLISHED_MODELS(HandPoseModelName(GetParam()));
    engine::testing::TestEngine test;
    AssetsFolder assets(true);
    const cv::Mat photo = Photo(kHandLandmarkHandPhoto, 256);
    cv::Mat mirrored;
    cv::flip(photo, mirrored, 1);
    // A square cut from the 256 x 192 picture, so one region differs in shape from the others and
    // has to be scaled by its own size. The clone gives it pixels of its own instead of a view
    // into the photograph.
    const cv::Mat square = photo(cv::Rect(0, 0, 192, 192)).clone();
    // Three regions with at most two in a run make a full run and then a partly filled one.
    const std::vector<cv::Mat> regions = {photo, mirrored, square};
    MediaPipeHandLandmarkDetector alone(GetParam(), ProcessorType::CPU);
    MediaPipeHandLandmarkDetector together(GetParam(), ProcessorType::CPU, 2);
    ASSERT_EQ(alone.interpreter->MaxBatchSize(), 1);
    ASSERT_EQ(together.interpreter->MaxBatchSize(), 2);
    const std::vector<HandPose> poses = together.Detect(regions);
    ASSERT_EQ(poses.size(), regions.size());
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const HandPose expected = alone.Detect(regions[r]);
        // Compared for exact equality, here and below: sharing a run must not change the numbers
        // at all.
        EXPECT_EQ(poses[r].confidence, expected.confidence) << r;
        EXPECT_EQ(poses[r].handedness, expected.handedness) << r;
        for (int k = 0; k < 21; ++k) {
            EXPECT_EQ(poses[r].nodes[k]->x, expected.nodes[k]->x) << r << " node " << k;
            EXPECT_EQ(poses[r].nodes[k]->y, expected.nodes[k]->y) << r << " node " << k;
            EXPECT_EQ(poses[r].nodes[k]->z, expected.nodes[k]->z) << r << " node " << k;
            ASSERT_TRUE(poses[r].metricScaleNodes[k]);
            EXPECT_EQ(poses[r].metricScaleNodes[k]->x, expected.metricScaleNodes[k]->x) << r << " node " << k;
        }
    }
    // The picture and its mirror image read as different hands, so a mix-up would show.
    EXPECT_NE(poses[0].handedness, poses[1].handedness);
    // One empty region makes the whole call throw, even though the other region is usable.
    EXPECT_THROW(together.Detect(std::vector<cv::Mat>{photo, cv::Mat()}), std::invalid_argument);
}

// The suffix puts the model's name into each test's name, so a failure shows which network it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Models, HandPhotoTest,
                         ::testing::Values(HandPoseModel::hand_landmark_224_full, HandPoseModel::hand_landmark_224_lite),
                         [](const auto& info) { return std::string(HandPoseModelName(info.param)); });
