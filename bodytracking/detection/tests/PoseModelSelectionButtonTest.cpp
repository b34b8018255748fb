/*
 * Checks how the selection button replaces the pose configuration of a detection manager and how
 * that choice survives a scene reload. With internal features on, the button gives the manager its
 * own configuration and starts it; key presses change an override held in a static member, and the
 * reloaded scene picks it up. Load must come before the helpers that look up the manager or the
 * button, and after a reload both must be looked up again, since the scene's objects are rebuilt.
 */
#include "bodytracking/detection/PoseModelSelectionButton.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/PoseModelSelectionPane.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/detection/tests/DetectionTestSupport.h"
#include "bodytracking/frames/CameraFrameProvider.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/records/GlobalOptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "platform/camera/ScriptedCameraService.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Lumo {
namespace {

// A scene with a detection manager (its camera never granted) and the selection button on its
// object, and a status bar kept across loads; reloading rebuilds the scene by its name.
class PoseModelSelectionButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so that the whole process uses one data folder. The pattern has to be a writable
        // array because mkdtemp replaces the X characters in place.
        static const std::string dataDir = [] {
            char pattern[] = "/tmp/jh-selection-test-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        setenv("JH_DATA_DIR", dataDir.c_str(), 1);
        internalBefore_ = GlobalOptions::shared().enableInternalFeatures;
        // The override is static so that it outlives a scene, and for the same reason it would
        // leak from one test into the next. It is cleared before and after each.
        PoseModelSelectionButton::globalPoseDetectionConfigs.reset();
        cameraService_->permissionAnswer = false;
    }
    void TearDown() override {
        GlobalOptions::shared().enableInternalFeatures = internalBefore_;
        PoseModelSelectionButton::globalPoseDetectionConfigs.reset();
    }

    void Load(bool internal) {
        GlobalOptions::shared().enableInternalFeatures = internal;
        engine_.LoadScene([this](engine::Scene& scene) {
            // This function runs again on a reload while the bar from the first load still exists,
            // so a second bar must not be created.
            if (!RuntimeStatusBar::instance) engine::Instantiate(RuntimeStatusBar::Template());
            auto& object = scene.CreateGameObject("Detection");
            auto& camera = object.AddComponent<CameraFrameProvider>();
            camera.autoStart = false;
            camera.frameResConfig = std::make_shared<ProcessFrameResConfig>();
            camera.cameraService = cameraService_;
            auto& manager = object.AddComponent<CvDetectionManager>();
            manager.cameraFrameProvider = &camera;
            manager.asyncInference = false;
            // Every load hands over the same scene configuration. If the manager holds another one
            // afterwards, the button has put it there.
            manager.poseDetectionConfig = sceneConfig_;
            object.AddComponent<PoseModelSelectionButton>();
        }, "SelectionScene");
        engine_.RunFrames(2);
    }
    CvDetectionManager& Manager() { return *engine::FindObjectOfType<CvDetectionManager>(); }
    PoseModelSelectionButton& Button() { return *engine::FindObjectOfType<PoseModelSelectionButton>(); }
    void Reload() {
        // The reload takes effect while frames run, so references from Manager() or Button()
        // obtained before this call must not be used after it.
        Button().ReloadScene();
        engine_.RunFrames(3);
    }

    engine::testing::TestEngine engine_;
    testing::FakePoseDetectorFactory factory_;
    std::shared_ptr<platform::ScriptedCameraService> cameraService_ = std::make_shared<platform::ScriptedCameraService>();
    std::shared_ptr<PoseDetectionConfig> sceneConfig_ = std::make_shared<PoseDetectionConfig>();
    bool internalBefore_ = false;
};

TEST_F(PoseModelSelectionButtonTest, WithInternalFeaturesOffTheManagerIsLeftAlone) {
    Load(false);
    EXPECT_EQ(Manager().poseDetectionConfig, sceneConfig_);
    EXPECT_TRUE(Manager().autoStart);
    EXPECT_FALSE(Button().isStarted);
}

TEST_F(PoseModelSelectionButtonTest, TheManagerGetsItsOwnConfigurationAndIsStartedByTheButtonWithThePaneInTheDetails) {
    Load(true);
    EXPECT_NE(Manager().poseDetectionConfig, sceneConfig_);
    EXPECT_EQ(Manager().poseDetectionConfig, Button().currentConfigOverride);
    // With automatic start switched off, a running manager can only have been started by the
    // button, after its configuration was replaced.
    EXPECT_FALSE(Manager().autoStart);
    EXPECT_TRUE(Button().isStarted);
    EXPECT_TRUE(Manager().isStarted());
    ASSERT_TRUE(Button().poseModelSelectionPaneObject);
    ASSERT_NE(RuntimeStatusBar::instance, nullptr);
    EXPECT_EQ(Button().poseModelSelectionPaneObject->transform().parent(), &RuntimeStatusBar::instance->details->transform());
    EXPECT_EQ(Button().CurrentSelection().find("(Reload to apply)"), std::string::npos);
}

TEST_F(PoseModelSelectionButtonTest, TwoModelStepsThenAReloadStartWithTheModelTwoStepsOnAndAutomaticChoiceOff) {
    Load(true);
    const std::string before = Button().CurrentSelection();
    engine_.PressKey(engine::KeyCode::Alpha6);
    // Frames run between the two presses so that each is handled as a step of its own.
    engine_.RunFrames(2);
    engine_.PressKey(engine::KeyCode::Alpha6);
    engine_.RunFrames(2);
    EXPECT_NE(Button().CurrentSelection().find("\n(Reload to apply)"), std::string::npos);
    const std::string chosen = Button().CurrentSelection();
    Reload();
    const auto& config = Manager().poseDetectionConfig;
    ASSERT_EQ(config, PoseModelSelectionButton::globalPoseDetectionConfigs) << "the reloaded scene starts with the override";
    EXPECT_FALSE(config->autoModelSelection);
    EXPECT_FALSE(config->autoProcessorSelection);
    // The text chosen before the reload ends with the reload note. Adding that note to the new
    // text must give the same string, which shows that the selection is unchanged and now in use.
    EXPECT_EQ(Button().CurrentSelection() + "\n(Reload to apply)", chosen);
    EXPECT_NE(Button().CurrentSelection(), before);
    EXPECT_EQ(Button().CurrentSelection().find("Reload"), std::string::npos);
}

TEST_F(PoseModelSelectionButtonTest, ResetThenReloadStartsFromTheDefaults) {
    Load(true);
    engine_.PressKey(engine::KeyCode::Alpha5);
    engine_.RunFrames(2);
    // Makes sure that the key press created an override; otherwise the reset below would have
    // nothing to undo and the test would prove nothing.
    ASSERT_TRUE(PoseModelSelectionButton::globalPoseDetectionConfigs);
    Button().ResetConfigOverride();
    Reload();
    EXPECT_NE(Manager().poseDetectionConfig, nullptr);
    EXPECT_TRUE(Manager().poseDetectionConfig->autoModelSelection) << "a fresh default configuration";
    EXPECT_EQ(Manager().poseDetectionConfig->processorIndex, PoseDetectionConfig().processorIndex);
}

TEST_F(PoseModelSelectionButtonTest, KeySevenFlipsParallelDecodingAtOnce) {
    Load(true);
    const bool before = Manager().parallelDecode;
    engine_.PressKey(engine::KeyCode::Alpha7);
    engine_.RunFrames(2);
    EXPECT_NE(Manager().parallelDecode, before);
    // The pane's button acts on the same setting as the key, so one tap after one key press brings
    // back the first value, without a reload.
    engine::FindObjectOfType<PoseModelSelectionPane>(true)->OnTapParallelDecodeButton();
    EXPECT_EQ(Manager().parallelDecode, before);
}

}  // namespace
}  // namespace Lumo
