/*
 * Presses the buttons of the test scene's settings panel and checks the setting each one changes,
 * the label it shows and whether the scene is loaded again. The settings live in the shared
 * TestSceneConfigAssets and GlobalOptions, so they outlast a reload, while the panel itself is
 * replaced by a new object. For that reason tests fetch the panel again through Controller() after
 * a press that reloads. The fixture resets or restores the shared state around each test, and the
 * order of presses within a test matters because their effects add up.
 */
#include "bodytracking/testscene/UIController.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/frames/FrameViewportAdjuster.h"
#include "bodytracking/frames/PersistedFrameViewportAdjustment.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/records/ConfigurableBool.h"
#include "bodytracking/records/GlobalOptions.h"
#include "bodytracking/records/ProcessFrameResConfig.h"
#include "bodytracking/testscene/PoseDetectionTestScene.h"
#include "bodytracking/testscene/TestSceneConfigAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/QualitySettings.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/camera/ScriptedCameraService.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Lumo {
namespace {

// The body-tracking test scene on the bundled recording, with its settings panel.
class UIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const std::string dataDir = [] {
            char pattern[] = "/tmp/jh-uicontroller-test-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        setenv("JH_DATA_DIR", dataDir.c_str(), 1);
        RuntimeStatusBar::instance = nullptr;
        // Reset before LoadScene, so that the panel starts from fresh assets and not from those an
        // earlier test changed.
        TestSceneConfigAssets::Reset();
        // These options are process-wide and have no reset here, so the values found are kept for
        // TearDown to put back.
        trovaBefore_ = GlobalOptions::shared().enableTrovaCamera;
        internalBefore_ = GlobalOptions::shared().enableInternalFeatures;
        RegisterPoseDetectionTestScene();
        DetectionInputOptions options;
        options.cameraService = std::make_shared<platform::ScriptedCameraService>();
        SetAppDetectionInput(std::move(options));
        engine_.scenes().LoadScene(kPoseDetectionTestSceneName);
        engine_.RunFrames(2);
    }
    void TearDown() override {
        SetAppDetectionInput({});
        RuntimeStatusBar::instance = nullptr;
        TestSceneConfigAssets::Reset();
        GlobalOptions::shared().enableTrovaCamera = trovaBefore_;
        GlobalOptions::shared().enableInternalFeatures = internalBefore_;
        // The frame rate test changes both values and also expects a target of -1 at its start, so
        // they are put back here.
        engine::Application::SetTargetFrameRate(-1);
        engine::QualitySettings::SetVSyncCount(0);
    }

    // Looks the panel up on each call, because a reference kept across a reload would point to a
    // destroyed object. A scene with a panel must be loaded, as the result is dereferenced at
    // once.
    UIController& Controller() { return *engine_.scenes().FindFirst<UIController>(false); }
    // Works with the menu closed as well: the label test reads the buttons before anything has
    // opened it.
    std::string Label(engine::ui::Button* button) { return button->gameObject().GetComponentInChildren<engine::ui::Text>(true)->text(); }
    // Opens the menu for its buttons, presses the button and runs the frames of the reload it may
    // ask for; true when the scene was loaded again (a new panel).
    bool Press(engine::Ref<engine::ui::Button> UIController::*button) {
        // The settings button is left out because it toggles the menu: opening it first would turn
        // the press into a close.
        if (button != &UIController::settingsButton && !TestSceneConfigAssets::shared().showLumoSettings->value) {
            TestSceneConfigAssets::shared().showLumoSettings->value = true;  // the menu's buttons work while it is open
            engine_.RunFrames(1);
        }
        // The button is passed as a pointer to member, so one argument names the same button on
        // whichever panel is current. The address is taken just before the press and compared
        // afterwards; a different one means a new panel and so a reload.
        UIController* before = &Controller();
        (before->*button)->Press();
        engine_.RunFrames(2);
        return &Controller() != before;
    }

    engine::testing::TestEngine engine_;
    bool trovaBefore_ = false;
    bool internalBefore_ = false;
};

TEST_F(UIControllerTest, LabelsShowTheSharedSettings) {
    UIController& c = Controller();
    // The panel and the manager hold the same configuration object, so a change made by a button
    // reaches the detection side without copying.
    EXPECT_EQ(c.poseDetectionConfig, engine_.scenes().FindFirst<CvDetectionManager>(false)->poseDetectionConfig);
    EXPECT_EQ(Label(c.poseProcessorButton.get()), "Proc: " + c.poseDetectionConfig->CurrentProcessorName());
    EXPECT_EQ(Label(c.frameRotationButton.get()), "Frame Rotation: 0");
    EXPECT_EQ(Label(c.debugFrameButton.get()), "Debug: True");
    EXPECT_EQ(Label(c.highResProcessFrameButton.get()), "HighResD: False");
    EXPECT_EQ(Label(c.poseScaleLevelButton.get()), "Pose Scale: 144");
    // With this flag the button steps through frame resolutions instead of switching HighResD, as
    // the new label shows.
    TestSceneConfigAssets::shared().processFrameResConfig->ignoreHighResProcessFrame = true;
    EXPECT_TRUE(Press(&UIController::highResProcessFrameButton));
    // Asks Controller() again: c refers to the panel from before the reload.
    EXPECT_EQ(Label(Controller().highResProcessFrameButton.get()), "Frame Res: Med_360") << "the next resolution, after the reload";
}

// Without internal features the scene's pose configuration is the shared asset (with them, the
// model-selection button gives the manager its own override, which its pane changes).
TEST_F(UIControllerTest, EachSwitchChangesItsAssetAndReloadsTheScene) {
    // SetUp has already loaded the scene with the option as it was, so the scene is loaded once
    // more for the change to take effect.
    GlobalOptions::shared().enableInternalFeatures = false;
    engine_.scenes().LoadScene(kPoseDetectionTestSceneName);
    engine_.RunFrames(2);
    TestSceneConfigAssets& assets = TestSceneConfigAssets::shared();
    struct Step {
        engine::Ref<engine::ui::Button> UIController::*button;
        // A function and not a value, so that the setting is read after the press.
        std::function<int()> value;
        // Switches are compared as 0 and 1, which lets one table hold numbers and booleans.
        int expected;
    };
    // Starting at 270 makes the first press test the wrap to 0, and the second the normal step to
    // 90.
    assets.frameLoaderExtraRotation->value = 270;
    // The presses lead from 216 to 144, then 288, then 144 again, so the start value is not one
    // the button returns to here.
    assets.poseDetectionConfig->poseModelInputScaleLevel = 216;
    const std::vector<Step> steps = {
        {&UIController::frameRotationButton, [&] { return assets.frameLoaderExtraRotation->value; }, 0},
        {&UIController::frameRotationButton, [&] { return assets.frameLoaderExtraRotation->value; }, 90},
        {&UIController::poseScaleLevelButton, [&] { return assets.poseDetectionConfig->poseModelInputScaleLevel; }, 144},
        {&UIController::poseScaleLevelButton, [&] { return assets.poseDetectionConfig->poseModelInputScaleLevel; }, 288},
        {&UIController::poseScaleLevelButton, [&] { return assets.poseDetectionConfig->poseModelInputScaleLevel; }, 144},
        {&UIController::debugFrameButton, [&] { return static_cast<int>(assets.showDebugFrame->value); }, 0},
        {&UIController::highResProcessFrameButton, [&] { return static_cast<int>(assets.useHighResProcessFrame->value); }, 1},
    };
    // The steps build on each other: each starts from the value the previous one left, so
    // reordering them changes the expected numbers.
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_TRUE(Press(steps[i].button)) << "step " << i << " reloads";
        EXPECT_EQ(steps[i].value(), steps[i].expected) << "step " << i;
    }
    // Only a change of model is checked, not which one follows, so the test does not depend on the
    // list of models.
    const int model = assets.poseDetectionConfig->poseModelIndex;
    EXPECT_TRUE(Press(&UIController::changeModelButton));
    // Picking a model by hand also turns the automatic choice off; the processor button does the
    // same for its own flag.
    EXPECT_FALSE(assets.poseDetectionConfig->autoModelSelection);
    EXPECT_NE(assets.poseDetectionConfig->poseModelIndex, model);
    EXPECT_TRUE(Press(&UIController::poseProcessorButton));
    EXPECT_FALSE(assets.poseDetectionConfig->autoProcessorSelection);
    // The ball button: the next processor of the ball configuration the manager runs with.
    EXPECT_EQ(Label(Controller().ballProcessorButton.get()), "Ball: GPU");
    EXPECT_TRUE(Press(&UIController::ballProcessorButton));
    EXPECT_EQ(assets.ballDetectionConfig->CurrentProcessorType(), ProcessorType::NNAPI);
    EXPECT_EQ(Label(Controller().ballProcessorButton.get()), "Ball: NNAPI");
    // Comparing the objects themselves shows that the manager of the reloaded scene uses the
    // shared assets, not copies with equal values.
    EXPECT_EQ(engine_.scenes().FindFirst<CvDetectionManager>(false)->ballDetectionConfig, assets.ballDetectionConfig);
    EXPECT_EQ(engine_.scenes().FindFirst<CvDetectionManager>(false)->poseDetectionConfig, assets.poseDetectionConfig)
        << "the reloaded scene runs on the changed configuration";
}

TEST_F(UIControllerTest, TheSettingsButtonOpensTheMenuWithoutAReload) {
    UIController& c = Controller();
    EXPECT_FALSE(c.menuLayoutGroup->activeSelf());
    // False means that the panel is still the same object, so the menu opens on the live panel.
    // The second press closes it in the same way.
    EXPECT_FALSE(Press(&UIController::settingsButton));
    EXPECT_TRUE(TestSceneConfigAssets::shared().showLumoSettings->value);
    EXPECT_TRUE(Controller().menuLayoutGroup->activeSelf());
    EXPECT_FALSE(Press(&UIController::settingsButton));
    EXPECT_FALSE(Controller().menuLayoutGroup->activeSelf());
}

TEST_F(UIControllerTest, AdjustViewportOpensTheScenesAdjusterWithoutAReload) {
    // Shows that the adjuster found below comes from the press and was not part of the loaded
    // scene.
    EXPECT_TRUE(engine::FindObjectsOfType<FrameViewportAdjuster>(true).empty());
    EXPECT_FALSE(Press(&UIController::adjustViewportButton));
    const auto adjusters = engine::FindObjectsOfType<FrameViewportAdjuster>(true);
    ASSERT_EQ(adjusters.size(), 1u);
    CvDetectionManager* manager = engine_.scenes().FindFirst<CvDetectionManager>(false);
    EXPECT_EQ(adjusters[0]->adjustment, manager->persistedViewportAdjustment) << "it edits the kept framing";
    engine_.RunFrames(20);
    EXPECT_EQ(adjusters[0]->titleLabel->text(), "ADJUST CAMERA");
    // The dialog is still open here, and pressing again must neither reload the scene nor add a
    // second one.
    EXPECT_FALSE(Press(&UIController::adjustViewportButton));
    EXPECT_EQ(engine::FindObjectsOfType<FrameViewportAdjuster>(true).size(), 1u) << "one dialog at a time";
}

// The device turns the native camera on; the first press turns it off for good, the next one on
// through the panel's own switch.
TEST_F(UIControllerTest, TheNativeCameraSwitchTakesOverFromTheDeviceRule) {
    // Changed after the scene was loaded, so the press has to act on the option's current value.
    GlobalOptions::shared().enableTrovaCamera = true;
    TestSceneConfigAssets& assets = TestSceneConfigAssets::shared();
    EXPECT_TRUE(Press(&UIController::useTrovaCameraButton));
    EXPECT_FALSE(assets.useTrovaCamera->value);
    // The press clears the global option together with the panel's own switch, and the label reads
    // False once both are off.
    EXPECT_FALSE(GlobalOptions::shared().enableTrovaCamera);
    EXPECT_EQ(Label(Controller().useTrovaCameraButton.get()), "TrovaCam: False");
    EXPECT_TRUE(Press(&UIController::useTrovaCameraButton));
    // Only the panel's switch is checked this time; it is enough for the label to read True.
    EXPECT_TRUE(assets.useTrovaCamera->value);
    EXPECT_EQ(Label(Controller().useTrovaCameraButton.get()), "TrovaCam: True");
}

TEST_F(UIControllerTest, TheFrameRateFieldTakesWholeNumbersOnly) {
    // Set to 1 because the fixture leaves 0 behind: only then can the test tell an untouched value
    // from one that was cleared.
    engine::QualitySettings::SetVSyncCount(1);
    // \"30fps\" begins with a valid number, so it fails only if the whole text has to parse.
    for (const char* bad : {"fast", "30fps", ""}) {
        Controller().OnFpsEditEnded(bad);
        EXPECT_EQ(engine::Application::targetFrameRate(), -1) << bad;
    }
    // One error for each of the three rejected texts.
    EXPECT_EQ(engine_.log().Count(engine::LogLevel::Error, "Cannot parse fps string"), 3);
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 1) << "nothing changes";
    Controller().OnFpsEditEnded("30");
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    // An accepted rate also switches vertical sync off, from the 1 set above to 0.
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
    EXPECT_TRUE(engine_.log().Contains("V sync : 0"));
}

}  // namespace
}  // namespace Lumo
