/*
 * Checks palm detection from the bottom up: anchor generation, decoding of raw network outputs,
 * overlap suppression, orientation angles, square framing, and finally whole runs on a photograph.
 * The arithmetic tests use a detector or engine built with an assets path that doesn't exist, and
 * write outputs or frames straight into its fields, so they need no model file. Tests that need a
 * real model or the photograph go through the skip macro when it is absent. The assets directory
 * is passed through the process-wide variable JH_ASSETS_DIR, which has to be set before a detector
 * or engine is constructed.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/hands/PalmDetectionEngine.h"
#include "bodytracking/hands/PalmDrawingUtils.h"
#include "bodytracking/records/Colors.h"
#include "engine/testing/Requirements.h"
#include "engine/testing/TestEngine.h"

using namespace Lumo;

namespace {

// A real photograph of an open hand (palm towards the camera, fingers spread to the right),
// from Debian's opencv-doc package.
constexpr const char* kPalmDetectionHandPhoto = "/usr/share/doc/opencv-doc/opencv4/html/handSrc.jpg";

// Falls back to the working directory, so without the variable the tests have to be started from
// the repository root.
std::string PalmDetectionSourceDir() {
    const char* root = std::getenv("JH_SOURCE_DIR");
    return root ? root : ".";
}

bool PalmDetectionHasModel(const char* name) {
    return std::filesystem::exists(PalmDetectionSourceDir() + "/assets/mlModels/" + name + ".tflite");
}

// Points the streaming assets at the repository's assets/ for one test.
class RepositoryAssets {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid afterwards.
    RepositoryAssets() {
        if (const char* old = std::getenv("JH_ASSETS_DIR")) old_ = old;
        setenv("JH_ASSETS_DIR", (PalmDetectionSourceDir() + "/assets").c_str(), 1);
    }
    ~RepositoryAssets() {
        // An empty old_ means there was nothing to restore, so the variable is removed instead of
        // being set to an empty string.
        if (old_.empty()) unsetenv("JH_ASSETS_DIR");
        else setenv("JH_ASSETS_DIR", old_.c_str(), 1);
    }

private:
    std::string old_;
};

// The photograph as an RGBA process frame of the given width.
cv::Mat HandFrame(int width) {
    // Callers check that the photograph exists first: imread returns an empty image for a missing
    // file, and the height below would then divide by zero columns.
    const cv::Mat bgr = cv::imread(kPalmDetectionHandPhoto);
    cv::Mat resized, rgba;
    // The height follows from the aspect ratio in integer arithmetic: 640 x 480 at width 256 gives
    // 480 * 256 / 640 = 192.
    cv::resize(bgr, resized, {width, bgr.rows * width / bgr.cols}, 0, 0, cv::INTER_AREA);
    cv::cvtColor(resized, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

// A detector without a model, for the decoding steps alone.
MediaPipePalmDetector PalmDetectionModellessDetector(HandDetectionConfig settings = {}) {
    // The path matters only during construction, so the variable is set just around the
    // constructor call.
    setenv("JH_ASSETS_DIR", "/nonexistent-assets", 1);
    MediaPipePalmDetector detector(settings, false);
    unsetenv("JH_ASSETS_DIR");
    // With no model loaded, the input size, anchors and output buffers are filled in by hand. They
    // have to agree with each other: one score and 18 values per anchor.
    detector.width = detector.height = 192;
    detector.anchors = SsdAnchorsCalculator::Generate(MediaPipePalmDetector::AnchorOptions(settings.palmModel));
    // The scores are logits: sigmoid(-10) is about 0.00005, far below the threshold, so an anchor
    // yields a palm only after a test raises its score.
    detector.confidenceOutput.assign(detector.anchors.size(), -10.0f);
    // Each anchor has 4 box values (centre offset x, y, then width, height) followed by 7 key
    // points of 2 values, 18 in all.
    detector.primaryOutput.assign(detector.anchors.size() * 18, 0.0f);
    return detector;
}

// Suppression tests need just a box and a confidence; the key points keep their defaults.
PalmInstance Palm(cv::Rect box, float confidence) {
    PalmInstance palm;
    palm.box = box;
    palm.confidence = confidence;
    return palm;
}

}  // namespace

// The 192 models have 24 * 24 * 2 + 12 * 12 * 6 = 1152 + 864 = 2016 anchors. Decoding pairs anchor
// i with output i, so both the count and the order matter.
TEST(SsdAnchorsTest, AnchorCountsAndTheFirstAnchor) {
    const auto anchors192 = SsdAnchorsCalculator::Generate(MediaPipePalmDetector::AnchorOptions(PalmDetectorModel::palm_detection_192_full));
    const auto anchors256 = SsdAnchorsCalculator::Generate(MediaPipePalmDetector::AnchorOptions(PalmDetectorModel::palm_detection_256));
    EXPECT_EQ(anchors192.size(), 2016u);
    EXPECT_EQ(SsdAnchorsCalculator::Generate(MediaPipePalmDetector::AnchorOptions(PalmDetectorModel::palm_detection_192_lite)).size(), 2016u);
    EXPECT_EQ(anchors256.size(), 2944u);
    // Centres are normalised to 0..1 and lie in the middle of a cell, hence half a cell out of 24.
    // Width and height are 1 because these options use a fixed anchor size.
    const SsdAnchor first{0.5f / 24, 0.5f / 24, 1, 1};
    EXPECT_EQ(anchors192[0], first);
    EXPECT_EQ(anchors192[1], first);
    EXPECT_EQ(anchors192[0].Hash(), first.Hash());
    // The first cell holds two identical anchors, so index 2 is already the next cell to the
    // right.
    EXPECT_FALSE(anchors192[2] == first);
    // The 12 x 12 layer group starts after 24 x 24 x 2 anchors, six per cell.
    EXPECT_EQ(anchors192[1152], (SsdAnchor{0.5f / 12, 0.5f / 12, 1, 1}));
    // Six anchors further on is the next column: x moves to 1.5 / 12 while y stays, so cells run
    // row by row.
    EXPECT_EQ(anchors192[1158], (SsdAnchor{1.5f / 12, 0.5f / 12, 1, 1}));
    EXPECT_EQ(first.ToString(), "(0.020833334,0.020833334,1,1)");
    // The last of four layers (index 3) gets exactly the maximum scale.
    EXPECT_FLOAT_EQ(SsdAnchorsCalculator::CalculateScale(0.1484375f, 0.75f, 3, 4), 0.75f);
    EXPECT_THROW(MediaPipePalmDetector::AnchorOptions(static_cast<PalmDetectorModel>(7)), std::invalid_argument);
}

// The lowest layer now has 3 anchors per cell. The 12 x 12 group goes from 6 to 9, because each of
// its three layers has two ratios plus the extra box: 1728 + 1296 = 3024 in total.
TEST(SsdAnchorsTest, SizedAnchorsAndReducedLowestLayer) {
    SsdAnchorsCalculator::Options options = MediaPipePalmDetector::AnchorOptions(PalmDetectorModel::palm_detection_192_full);
    options.fixedAnchorSize = false;
    options.reduceBoxesInLowestLayer = true;
    options.aspectRatios = {1.0f, 2.0f};
    const auto anchors = SsdAnchorsCalculator::Generate(options);
    EXPECT_EQ(anchors.size(), 24u * 24 * 3 + 12 * 12 * 9);
    EXPECT_FLOAT_EQ(anchors[0].width, 0.1f);
    // A ratio of 2 stretches the width and shrinks the height by sqrt(2), about 0.210 by 0.105,
    // which keeps the area of the square box.
    EXPECT_FLOAT_EQ(anchors[1].width, 0.1484375f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(anchors[1].height, 0.1484375f / std::sqrt(2.0f));
}

// Outputs are pixels of the 192 input relative to the anchor centre. They are scaled by 384 / 192
// = 2 to the detection frame, then shifted by the ROI origin to process frame coordinates.
TEST(MediaPipePalmDetectorTest, DecodeAgainstAnchorsWithRoiOffset) {
    MediaPipePalmDetector detector = PalmDetectionModellessDetector();
    // Anchor 100 is cell (2, 2) of the 24 x 24 grid: centre (2.5/24, 2.5/24) of 192 px = (20, 20).
    detector.confidenceOutput[100] = 0.0f;  // sigmoid 0.5: equal to the threshold, kept
    float* o = detector.primaryOutput.data() + 100 * 18;
    // The box centre is (20 + 4, 20 - 2) = (24, 18) and its size 30 x 40, so its corner is (9,
    // -2). Doubled and moved up by 56, that gives (18, -60) with size 60 x 80.
    o[0] = 4, o[1] = -2, o[2] = 30, o[3] = 40;
    o[4 + 2 * 2] = 0, o[5 + 2 * 2] = -10;  // key point 2 above the anchor
    o[4 + 2 * 5] = 0, o[5 + 2 * 5] = 10;   // key point 5 below
    const PalmDetection result = detector.DecodeOutputs({384, 384}, {0, -56, 256, 144});
    ASSERT_EQ(result.palms.size(), 1u);
    const PalmInstance& palm = result.palms[0];
    EXPECT_FLOAT_EQ(palm.confidence, 0.5f);
    EXPECT_EQ(palm.box, cv::Rect(2 * (24 - 15), 2 * (18 - 20) - 56, 60, 80));
    EXPECT_DOUBLE_EQ(palm.keypoints[2].x, 40);
    EXPECT_DOUBLE_EQ(palm.keypoints[2].y, 20 - 56);
    // Key point 0 was left at offset zero, so it falls on the anchor centre: 20 * 2 - 56 = -16.
    EXPECT_DOUBLE_EQ(palm.keypoints[0].y, 40 - 56);
    // Key point 2 is straight above key point 5 on screen, which counts as 90 degrees.
    EXPECT_NEAR(palm.GetOrientationAngle(), 90, 1e-4);
}

// Palms are taken from the strongest down. In the first case the 10 x 3 box at 0.95 wins although
// it is listed second, and it removes the 10 x 10 box around it.
TEST(MediaPipePalmDetectorTest, SuppressionAndLimit) {
    HandDetectionConfig settings;
    MediaPipePalmDetector detector = PalmDetectionModellessDetector(settings);
    // Equal IoU to the threshold (30 / 100 = 0.3) is suppressed.
    auto result = detector.NonMaxSuppression({Palm({0, 0, 10, 10}, 0.9f), Palm({0, 0, 10, 3}, 0.95f), Palm({50, 50, 10, 10}, 0.6f)});
    ASSERT_EQ(result.palms.size(), 2u);
    EXPECT_FLOAT_EQ(result.palms[0].confidence, 0.95f);
    EXPECT_FLOAT_EQ(result.palms[1].confidence, 0.6f);
    // Equal confidences keep their order; the limit stops after two.
    result = detector.NonMaxSuppression({Palm({0, 0, 5, 5}, 0.7f), Palm({20, 0, 5, 5}, 0.7f), Palm({40, 0, 5, 5}, 0.8f)});
    ASSERT_EQ(result.palms.size(), 2u);
    EXPECT_EQ(result.palms[0].box.x, 40);
    EXPECT_EQ(result.palms[1].box.x, 0);
    // A limit of 0 still reports the strongest palm.
    detector.maxPalms = 0;
    result = detector.NonMaxSuppression({Palm({0, 0, 5, 5}, 0.7f), Palm({20, 0, 5, 5}, 0.8f)});
    ASSERT_EQ(result.palms.size(), 1u);
    EXPECT_EQ(result.palms[0].box.x, 20);
}

// The angle runs from key point 5 to key point 2, counterclockwise as seen on screen. Image y
// grows downwards, so direction (0, -1) is 90 degrees and (0, 1) is 270.
TEST(PalmInstanceTest, OrientationAngles) {
    struct Case {
        cv::Point2d direction;
        double degrees;
    };
    const Case cases[] = {{{1, 0}, 0}, {{0, -1}, 90}, {{-1, 0}, 180}, {{0, 1}, 270}, {{1, -1}, 45}};
    for (const auto& c : cases) {
        PalmInstance palm;
        palm.keypoints[5] = {10, 10};
        palm.keypoints[2] = cv::Point2d(10, 10) + c.direction;
        EXPECT_NEAR(palm.GetOrientationAngle(), c.degrees, 1e-4) << c.direction;
    }
}

// A missing model doesn't make the constructor throw. The failure shows up in the log and in the
// task of each job, while no event is raised and the last detection stays empty.
TEST(PalmDetectionEngineTest, MissingModelIsLoggedAndEveryJobFails) {
    engine::testing::TestEngine test;
    setenv("JH_ASSETS_DIR", "/nonexistent-assets", 1);
    PalmDetectionEngine palmEngine(HandDetectionConfig{});
    unsetenv("JH_ASSETS_DIR");
    EXPECT_TRUE(test.log().Contains("mlModels/palm_detection_192_full.tflite doesn't exist"));
    int events = 0;
    palmEngine.capturePalmDetection.Add([&](const PalmDetection&) { ++events; });
    const cv::Mat frame(144, 256, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    palmEngine.Process(frame, false);
    EXPECT_TRUE(palmEngine.task.IsFaulted());
    // The second call checks that a faulted task doesn't stop the engine from accepting the next
    // frame.
    palmEngine.Process(frame, false);
    EXPECT_TRUE(palmEngine.task.IsFaulted());
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(palmEngine.lastPalmDetection.palms.empty());
}

// The detection frame is square. Padding takes the longer side and gives the ROI a negative
// origin; cropping takes the shorter side and a positive one. Adding that origin to a detection
// frame position gives the process frame position in both cases.
TEST(PalmDetectionEngineTest, DetectionFramePaddingAndCentreSquare) {
    setenv("JH_ASSETS_DIR", "/nonexistent-assets", 1);
    HandDetectionConfig settings;
    PalmDetectionEngine padded(settings);
    // The engine built above must keep padding after this change, so it may not share the caller's
    // settings object.
    settings.usePadding = false;
    PalmDetectionEngine cropped(settings);
    unsetenv("JH_ASSETS_DIR");
    struct Case {
        PalmDetectionEngine* engine;
        cv::Size frame;
        cv::Rect roi;
        cv::Size detection;
    };
    // The offset is half the difference of the sides, rounded down: (256 - 144) / 2 = 56, and for
    // 145 x 100 it is 45 / 2 = 22, which leaves 23 rows of padding below.
    const Case cases[] = {
        {&padded, {256, 144}, {0, -56, 256, 144}, {256, 256}},
        {&padded, {144, 256}, {-56, 0, 144, 256}, {256, 256}},
        {&padded, {145, 100}, {0, -22, 145, 100}, {145, 145}},
        {&padded, {100, 100}, {0, 0, 100, 100}, {100, 100}},
        {&cropped, {256, 144}, {56, 0, 144, 144}, {144, 144}},
    };
    for (const auto& c : cases) {
        cv::Mat frame(c.frame, CV_8UC4, cv::Scalar(200, 200, 200, 255));
        // Setting the frame directly bypasses Process, so just the framing step runs.
        c.engine->curFrame = frame;
        EXPECT_EQ(c.engine->GetRoiAndCreateDetectionFrame(), c.roi) << c.frame;
        EXPECT_EQ(c.engine->frameForDetection->size(), c.detection) << c.frame;
    }
    // Padding is transparent black: the first row of the 256 x 144 case.
    padded.curFrame = cv::Mat(144, 256, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    padded.GetRoiAndCreateDetectionFrame();
    EXPECT_EQ(padded.frameForDetection->at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 0, 0));
    // Row 56 is the first row of the image itself, below 56 rows of padding.
    EXPECT_EQ(padded.frameForDetection->at<cv::Vec4b>(56, 0), cv::Vec4b(200, 200, 200, 255));
    EXPECT_EQ(padded.DebugLines()[0], "palm mdl: palm_detection_192_full");
    EXPECT_EQ(padded.DebugLines()[1], "palm lat: 0.0ms");
}

// Unlike a missing file, a model that loads but has other tensor shapes makes the constructor
// throw.
TEST(PalmDetectionEngineTest, WrongShapedModelIsRefused) {
    if (!PalmDetectionHasModel("hand_landmark_224_lite"))
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "hand_landmark_224_lite.tflite is not in assets/mlModels (scripts/fetch-models)");
    // The process id keeps test processes running side by side out of each other's directory.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("palm-wrong-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "mlModels");
    // A valid model file of another network: the hand-landmark model in place of the palm model.
    std::filesystem::copy_file(PalmDetectionSourceDir() + "/assets/mlModels/hand_landmark_224_lite.tflite",
                               root / "mlModels" / "palm_detection_192_lite.tflite");
    setenv("JH_ASSETS_DIR", root.c_str(), 1);
    HandDetectionConfig settings;
    settings.palmModel = PalmDetectorModel::palm_detection_192_lite;
    EXPECT_THROW(MediaPipePalmDetector(settings, false), std::runtime_error);
    unsetenv("JH_ASSETS_DIR");
    std::filesystem::remove_all(root);
}

class PalmPhotoTest : public ::testing::TestWithParam<PalmDetectorModel> {};

TEST_P(PalmPhotoTest, FindsTheOpenHandInAPhotograph) {
    if (!PalmDetectionHasModel(PalmDetectorModelName(GetParam())))
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", PalmDetectorModelName(GetParam()) << ".tflite is not in assets/mlModels (scripts/fetch-models)");
    if (!std::filesystem::exists(kPalmDetectionHandPhoto))
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", kPalmDetectionHandPhoto << " is missing (Debian package opencv-doc)");
    // Has to precede the engine, whose constructor looks for the model under this directory.
    RepositoryAssets assets;
    engine::testing::TestEngine test;
    HandDetectionConfig settings;
    settings.palmModel = GetParam();
    settings.processorType = ProcessorType::CPU;
    PalmDetectionEngine palmEngine(settings);
    std::vector<PalmDetection> seen;
    palmEngine.capturePalmDetection.Add([&](const PalmDetection& d) { seen.push_back(d); });

    // The 640 x 480 photograph as a 256 x 192 process frame: the palm spans about x 0-128 and
    // y 56-160, the fingers reach to about x = 220.
    const cv::Mat frame = HandFrame(256);
    // In synchronous mode the event has been raised by the time Process returns, so the result can
    // be checked at once.
    palmEngine.Process(frame, false);
    ASSERT_EQ(seen.size(), 1u);
    // Stops the test here when nothing was found, since the first palm is read below.
    ASSERT_FALSE(seen[0].palms.empty());
    EXPECT_EQ(seen[0].frameSize, glm::vec2(256, 192));
    const PalmInstance& palm = seen[0].palms[0];
    EXPECT_GE(palm.confidence, 0.5f);
    // The box lies on the hand: its centre on the palm, not on the background at the right.
    const cv::Point2d centre(palm.box.x + palm.box.width / 2.0, palm.box.y + palm.box.height / 2.0);
    EXPECT_GT(centre.x, 30);
    EXPECT_LT(centre.x, 100);
    EXPECT_GT(centre.y, 70);
    EXPECT_LT(centre.y, 140);
    EXPECT_GT(palm.box.width, 70);
    EXPECT_LT(palm.box.width, 170);
    // The middle-finger base (key point 2) lies to the right of the wrist (key point 0): the hand
    // points right, around 0 degrees.
    EXPECT_GT(palm.keypoints[2].x, palm.keypoints[0].x);
    const double angle = palm.GetOrientationAngle();
    // Angles wrap at 360, so a hand tilted slightly below the horizontal reads as about 350, and
    // both ends of the range must pass.
    EXPECT_TRUE(angle < 50 || angle > 310) << angle;

    // Asynchronously: the job runs on a worker; a frame arriving meanwhile is skipped.
    palmEngine.Process(frame, true);
    palmEngine.Process(frame, true);
    // Frames run until the worker's result has come back to the main thread.
    ASSERT_TRUE(test.RunUntil([&] { return !palmEngine.task.IsPending(); }, 50'000'000));
    // One result from the synchronous call and one from the worker: the skipped frame raised no
    // event, and the timing list below has two entries as well.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].palms.size(), seen[0].palms.size());
    EXPECT_EQ(seen[1].palms[0].box, palm.box);
    EXPECT_EQ(palmEngine.accPalmDetectionTime.numbers.size(), 2u);

    cv::Mat debug = frame.clone();
    palmEngine.DrawOnDebugFrame(debug);
    // br() lies just outside the box, so one pixel is taken off in x and y to hit the outline's
    // corner.
    EXPECT_EQ(debug.at<cv::Vec4b>(palm.box.br() - cv::Point(1, 1)), cv::Vec4b(170, 255, 0, 255));  // green2 outline
}

INSTANTIATE_TEST_SUITE_P(Models, PalmPhotoTest,
                         ::testing::Values(PalmDetectorModel::palm_detection_192_full, PalmDetectorModel::palm_detection_192_lite),
                         [](const auto& info) { return std::string(PalmDetectorModelName(info.param)); });

// A uniform image of the model's input size must give an empty result, whereas an empty image is a
// caller error and throws.
TEST(PalmPhotoTest, AFrameWithoutAHandHasNoPalm) {
    if (!PalmDetectionHasModel("palm_detection_192_full"))
        JH_SKIP_UNLESS_REQUIRED("JH_REQUIRE_MODELS", "palm_detection_192_full.tflite is not in assets/mlModels (scripts/fetch-models)");
    RepositoryAssets assets;
    HandDetectionConfig settings;
    settings.processorType = ProcessorType::CPU;
    MediaPipePalmDetector detector(settings, false);
    const cv::Mat grey(192, 192, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    EXPECT_TRUE(detector.Detect(grey, {0, 0, 192, 192}).palms.empty());
    EXPECT_THROW(detector.Detect(cv::Mat(), {0, 0, 0, 0}), std::invalid_argument);
}
