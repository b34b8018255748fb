/*
 * Drives a RecordingController through simulated time in frames of 0.1 s and checks which calls
 * reach a recording double, and in what order. Build has to come first in a test, because it loads
 * the scene and fills the pointers the tests read. Run then advances the clock, and the double's
 * call list is compared as a whole, so an extra call fails a test as surely as a missing one.
 */
#include "media/recordingcontrol/RecordingController.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestEngine.h"
#include "media/testing/RecordingSceneRecordingManager.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// The experiment's timeline over a recording double: when each scheduled step happens.
class RecordingControllerTest : public ::testing::Test {
protected:
    // Settings not named here keep their defaults, and the times in the first test rest on those.
    // Each camera list gets its own camera, so a switch can be seen in the manager's content
    // cameras.
    void Build(bool autoStop, bool autoSwitch) {
        test.LoadScene([&](engine::Scene& scene) {
            engine::Camera& one = scene.CreateGameObject("One").AddComponent<engine::Camera>();
            engine::Camera& two = scene.CreateGameObject("Two").AddComponent<engine::Camera>();
            manager = &scene.CreateGameObject("Recording").AddComponent<RecordingSceneRecordingManager>();
            controller = &scene.CreateGameObject("Controller").AddComponent<RecordingController>();
            controller->recordingManager = manager;
            controller->cam1List = {&one};
            controller->cam2List = {&two};
            controller->shouldAutoStartRecording = true;
            controller->shouldAutoStopRecording = autoStop;
            controller->autoSwitchCamera = autoSwitch;
            cameraTwo = &two;
        });
    }

    // Runs `seconds` of 0.1 s frames.
    void Run(double seconds) { test.RunFrames(static_cast<int>(seconds * 10 + 0.5), 0.1); }

    engine::testing::TestEngine test;
    // These point into the scene that Build loads and are null before it.
    RecordingSceneRecordingManager* manager = nullptr;
    RecordingController* controller = nullptr;
    engine::Camera* cameraTwo = nullptr;
};

TEST_F(RecordingControllerTest, DefaultsStartAt5sSwitchAtAQuarterMuteAtHalfStopAtTheEnd) {
    Build(true, true);
    // 49 frames end just short of the start, and the next two bring the clock to 5.1 s. Checking
    // on both sides of 5 s keeps the test independent of the exact frame that starts it.
    Run(4.9);
    EXPECT_TRUE(manager->starts.empty());
    Run(0.2);
    ASSERT_EQ(manager->starts.size(), 1u);
    EXPECT_EQ(manager->starts[0], (SceneRecordingManager::RecordingConfig{
                                      SceneRecordingManager::RecordingConfig::RecordingMode::FixedTime, 20}));
    EXPECT_TRUE(controller->isRecordingCam1);
    // 25 more frames reach 7.6 s, just past the switch at 7.5 s.
    Run(2.5);
    EXPECT_FALSE(controller->isRecordingCam1);
    ASSERT_EQ(manager->contentCameras().size(), 1u);
    EXPECT_EQ(manager->contentCameras()[0].get(), cameraTwo);
    // This run ends at 10.1 s and the next at 15.1 s, so the mute and then the stop have come due.
    Run(2.5);
    Run(5.0);
    const std::vector<std::string> expected = {"SetCameras", "Start", "Pause", "SetCameras", "Resume", "PauseAudio", "Stop"};
    EXPECT_EQ(manager->calls, expected);
    ASSERT_EQ(manager->stops.size(), 1u);
    EXPECT_EQ(manager->stops[0].targetLocation, SessionFileManager::Location::Temp);
    EXPECT_TRUE(manager->stops[0].shouldUpload);
    EXPECT_EQ(manager->stops[0].videoPath.rfind("local_", 0), 0u);
    // The prefix takes six characters, which leaves ten for the rest of the id.
    EXPECT_EQ(manager->stops[0].videoPath.size(), 16u);
}

TEST_F(RecordingControllerTest, WithoutAutoStopItRecordsUntilFinishedByHand) {
    Build(false, true);
    Run(30.0);
    // The switch is enabled, yet neither it nor the mute happens in 30 s: without the automatic
    // stop, the later steps are not scheduled.
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"SetCameras", "Start"}));
    controller->FinishRecording();
    EXPECT_EQ(manager->stops.size(), 1u);
}

TEST_F(RecordingControllerTest, WithoutTheSwitchTheSoundStillStopsHalfway) {
    Build(true, false);
    Run(20.0);
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"SetCameras", "Start", "PauseAudio", "Stop"}));
    controller->SwitchToCam2();
    controller->SwitchToCam2();
    // One SetCameras belongs to the start and one to the first switch by hand.
    EXPECT_EQ(std::count(manager->calls.begin(), manager->calls.end(), "SetCameras"), 2) << "the second switch does nothing";
}

}  // namespace
}  // namespace Fizzmoor::Common
