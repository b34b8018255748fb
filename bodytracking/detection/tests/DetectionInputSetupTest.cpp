/*
 * Runs the detection setup end to end: options pick a pose recording, a video or a camera, and a
 * manager built from them runs inside a test engine. Build loads a scene with the manager and a
 * status reporter, then collects the detections the manager raises, so tests step frames and
 * inspect that list, the log and the status bar. Further tests cover rate caps, unusable input
 * files and the key sequence that opens the framing dialog.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/detection/PipelineStatusReporter.h"
#include "bodytracking/detection/PoseRecordingMockDetector.h"
#include "bodytracking/frames/FrameViewportAdjuster.h"
#include "bodytracking/frames/PersistedFrameViewportAdjustment.h"
#include "bodytracking/frames/VideoFrameProvider.h"
#include "bodytracking/records/GlobalOptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "platform/camera/ScriptedCameraService.h"

namespace Lumo {
namespace {

std::string PosesFile(const std::string& name) {
    return (std::filesystem::path(BundledTwoPlayerRecordingPath()).parent_path() / name).string();
}

class DetectionInputSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static initialised by a lambda runs once per process, so the tests in one run share a
        // single directory. mkdtemp overwrites the trailing X characters in place, which is why
        // the pattern is a writable array and not a string literal.
        static const std::string dataDir = [] {
            char pattern[] = "/tmp/jh-detection-input-test-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        setenv("JH_DATA_DIR", dataDir.c_str(), 1);
        // The global points into this fixture, so TearDown must clear it before bar_ is destroyed.
        RuntimeStatusBar::instance = &bar_;
    }
    void TearDown() override { RuntimeStatusBar::instance = nullptr; }

    // Call this before touching manager_, which stays null until the scene callback has run. The
    // listener is added after loading and before the test steps its own frames. A second call
    // replaces manager_ but keeps the detections already collected.
    CvDetectionManager& Build(const DetectionInputOptions& options) {
        engine_.LoadScene([&](engine::Scene& scene) {
            auto& object = scene.CreateGameObject("Detection");
            manager_ = &AddDetectionManager(object, options);
            auto& reporter = object.AddComponent<PipelineStatusReporter>();
            reporter.detectionManager = manager_;
        });
        manager_->capturePoseDetection.Add([this](std::shared_ptr<PoseDetection> detection) { detections_.push_back(detection); });
        return *manager_;
    }

    RuntimeStatusBar bar_;
    engine::testing::TestEngine engine_;
    CvDetectionManager* manager_ = nullptr;
    std::vector<std::shared_ptr<PoseDetection>> detections_;
};

TEST_F(DetectionInputSetupTest, ChoosesRecordingVideoOrCamera) {
    auto noCamera = std::make_shared<platform::ScriptedCameraService>();
    auto oneCamera = std::make_shared<platform::ScriptedCameraService>();
    oneCamera->cameras.push_back({"cam0", true});
    // Fields are poses file, video file, one more string, a number and the camera service. The
    // last two cases differ only in whether the service lists a camera, so they show what decides
    // the fallback to a recording.
    struct Case {
        const char* name;
        DetectionInputOptions options;
        DetectionInputKind expected;
    } cases[] = {
        {"poses file", {"a.json", "", "", 2, oneCamera}, DetectionInputKind::PoseRecording},
        {"poses file wins over video", {"a.json", "b.mp4", "", 2, oneCamera}, DetectionInputKind::PoseRecording},
        {"video file", {"", "b.mp4", "", 2, oneCamera}, DetectionInputKind::VideoFile},
        {"camera present", {"", "", "", 2, oneCamera}, DetectionInputKind::Camera},
        {"no camera, no option", {"", "", "", 2, noCamera}, DetectionInputKind::PoseRecording},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseDetectionInput(c.options), c.expected) << c.name;
}

TEST_F(DetectionInputSetupTest, WithNoCameraTheBundledTwoPlayerRecordingPlays) {
    DetectionInputOptions options;
    options.cameraService = std::make_shared<platform::ScriptedCameraService>();
    Build(options);
    // The cast gives null if the manager holds another kind of detector, and the assertion then
    // stops the test before the path is read.
    auto* mock = dynamic_cast<PoseRecordingMockDetector*>(manager_->mockDetector);
    ASSERT_NE(mock, nullptr);
    EXPECT_EQ(mock->recordingPath, BundledTwoPlayerRecordingPath());
    engine_.RunFrames(120);
    ASSERT_FALSE(detections_.empty());
    EXPECT_EQ(detections_.back()->NumOfPlayers(), 2);
}

TEST_F(DetectionInputSetupTest, TheRecordingYieldsTwoTrackedPlayersAtTheCappedRate) {
    DetectionInputOptions options;
    options.posesFile = PosesFile("two-players.json");
    Build(options);
    // Ten seconds at 60 engine frames per second against a recording of 30 per second.
    engine_.RunFrames(600, 1.0 / 60.0);
    // 600 frames at 1/60 s make 10 s, and 10 s at 30 detections per second gives 300. The margin
    // of 3 allows for rounding at the start and end.
    EXPECT_NEAR(static_cast<double>(detections_.size()), 300.0, 3.0);
    // Starts below zero so that a first frame time of 0 still counts as an increase; after that, a
    // repeated or reordered frame fails the check.
    double lastTime = -1;
    for (const auto& detection : detections_) {
        ASSERT_EQ(detection->NumOfPlayers(), 2);
        for (int slot = 0; slot < 2; ++slot) {
            const auto playerPose = detection->GetPlayerPose(slot);
            ASSERT_NE(playerPose, nullptr);
            EXPECT_EQ(playerPose->playerIndex, slot);
            EXPECT_GT(playerPose->pose->pixelsPerInch, 0.5);
        }
        EXPECT_GT(detection->GetPlayerPose(0)->frameTime, lastTime);
        lastTime = detection->GetPlayerPose(0)->frameTime;
        // Slot 0 stays on the left, slot 1 on the right.
        EXPECT_LT(detection->GetPlayerPose(0)->pose->Chest().x, 128);
        EXPECT_GT(detection->GetPlayerPose(1)->pose->Chest().x, 128);
    }
    // regex_match must cover the whole string, so "C2P: 12 ms P2F: 5 ms" passes, while a missing
    // number or extra text fails.
    EXPECT_TRUE(std::regex_match(bar_.pipelineStatus, std::regex("C2P: [0-9]+ ms P2F: [0-9]+ ms"))) << bar_.pipelineStatus;
}

TEST_F(DetectionInputSetupTest, TheCapHoldsWhenTheGameRunsFasterThanTheRecording) {
    DetectionInputOptions options;
    options.posesFile = PosesFile("one-player-jumping.json");
    Build(options);
    // Both the manager and the mock detector carry a cap, and both are lowered before any of the
    // test's frames run. 600 frames at 1/120 s make 5 s, so 10 per second gives about 50
    // detections, far fewer than the 600 frames stepped.
    manager_->maxPoseDetectionFps = 10;
    dynamic_cast<PoseRecordingMockDetector*>(manager_->mockDetector)->maxPoseDetectionFps = 10;
    engine_.RunFrames(600, 1.0 / 120.0);
    EXPECT_NEAR(static_cast<double>(detections_.size()), 50.0, 2.0);
    ASSERT_FALSE(detections_.empty());
    EXPECT_EQ(detections_.back()->NumOfPlayers(), 1);
}

TEST_F(DetectionInputSetupTest, ABrokenRecordingIsLoggedAndTheGameKeepsRunning) {
    const std::string path = (std::filesystem::temp_directory_path() / "jh-broken-poses.json").string();
    // The array and the outer object are never closed, so this is not valid JSON. The temporary
    // stream is destroyed at the end of the statement, which flushes and closes the file before
    // Build uses its path.
    std::ofstream(path) << "{\"frames\": [ {\"frameTime\": 0.0} ";
    DetectionInputOptions options;
    options.posesFile = path;
    Build(options);
    engine_.RunFrames(60);
    EXPECT_TRUE(detections_.empty());
    // Exactly one error across 60 frames shows that the failure is reported once and not again on
    // each frame.
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error, "PoseRecordingMockDetector: cannot play the pose recording"), 1);
    std::filesystem::remove(path);
}

TEST_F(DetectionInputSetupTest, AVideoChoiceMakesAVideoSourceAndAMissingVideoIsHandled) {
    DetectionInputOptions options;
    // The path does not exist, yet the provider type and object are still expected to be those of
    // a video. The failure has to show up as a logged error and an empty detection list instead.
    options.videoFile = "/nonexistent/clip.mp4";
    Build(options);
    EXPECT_EQ(manager_->frameProviderType, CvDetectionManager::FrameProviderType::VideoClip);
    ASSERT_NE(manager_->videoFrameProvider, nullptr);
    EXPECT_EQ(manager_->mockDetector, nullptr);
    engine_.RunFrames(30);
    EXPECT_TRUE(detections_.empty());
    EXPECT_GE(engine_.log().Messages(engine::LogLevel::Error).size(), 1u);
}

// The scenes' managers carry the adjuster's template and its remote-key trigger: typed in an
// internal build it opens the dialog on the persisted framing, whose pages move it.
TEST_F(DetectionInputSetupTest, TheTypedTriggerOpensTheAdjusterOnTheKeptFramingInInternalBuilds) {
    using engine::KeyCode;
    const KeyCode sequence[] = {KeyCode::UpArrow,    KeyCode::UpArrow,   KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::LeftArrow,
                                KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::JoystickButton0};
    const bool internalBefore = GlobalOptions::shared().enableInternalFeatures;
    // Off goes first, so the check that no adjuster exists runs before a pass has opened one.
    for (const bool internal : {false, true}) {
        SCOPED_TRACE(internal ? "internal features on" : "internal features off");
        GlobalOptions::shared().enableInternalFeatures = internal;
        DetectionInputOptions options;
        options.cameraService = std::make_shared<platform::ScriptedCameraService>();
        CvDetectionManager& manager = Build(options);
        engine_.RunFrames(2);
        manager.persistedViewportAdjustment->ResetValue();
        // Starting from x = 0 means that one move to the right leaves x equal to moveStep, which
        // the final check relies on.
        manager.persistedViewportAdjustment->SetValue({0, 0, 2});
        for (KeyCode key : sequence) {
            engine_.PressKey(key);
            engine_.RunFrames(2, 0.1);
        }
        const auto adjusters = engine::FindObjectsOfType<FrameViewportAdjuster>(true);
        if (!internal) {
            EXPECT_TRUE(adjusters.empty());
            continue;
        }
        ASSERT_EQ(adjusters.size(), 1u);
        FrameViewportAdjuster& adjuster = *adjusters[0];
        EXPECT_EQ(adjuster.adjustment, manager.persistedViewportAdjustment);
        // Ten frames of 0.1 s give the dialog one second to finish fading in before its opacity is
        // compared with 1.
        engine_.RunFrames(10, 0.1);
        EXPECT_EQ(adjuster.titleLabel->text(), "ADJUST CAMERA");
        EXPECT_FLOAT_EQ(adjuster.dialogCanvasGroup->alpha(), 1.0f) << "faded in";
        engine_.PressKey(KeyCode::RightArrow);
        engine_.RunFrames(10, 0.1);
        EXPECT_EQ(adjuster.titleLabel->text(), "MOVE");
        // The same key now does something else: the first press turned from the opening page to
        // MOVE, and this one shifts the framing by a step.
        engine_.PressKey(KeyCode::RightArrow);
        engine_.RunFrames(1, 0.1);
        EXPECT_FLOAT_EQ(manager.persistedViewportAdjustment->GetValue().x, adjuster.moveStep) << "the kept framing moved right";
        manager.persistedViewportAdjustment->ResetValue();
    }
    GlobalOptions::shared().enableInternalFeatures = internalBefore;
}

}  // namespace
}  // namespace Lumo
