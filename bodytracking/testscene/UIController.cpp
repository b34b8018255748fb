/*
 * Builds a settings panel and ties its buttons to handlers, most of which change a configuration
 * object and then load the active scene again. Template creates the widgets and stores them in the
 * controller but leaves the configuration pointers unset, so the handlers check them for null.
 * OnStarted subscribes the handlers and writes the captions from the current values, which is how
 * a panel built after a reload comes to show the new settings. The settings button only flips a
 * flag, which OnFrame carries over to the menu.
 */
#include "bodytracking/testscene/UIController.h"

#include "bodytracking/ball/BallDetectionConfig.h"
#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/records/ConfigurableBool.h"
#include "bodytracking/records/GlobalOptions.h"
#include "bodytracking/records/ProcessFrameResConfig.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/QualitySettings.h"
#include "engine/time/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <charconv>

namespace Lumo {
namespace {

// Compared with the active scene's name to decide whether a button acts on the hand or the body
// configuration, so these must equal the names the scenes are loaded under.
constexpr const char* kPalmScene = "PalmDetectionTestScene";
constexpr const char* kHandPoseScene = "HandPoseDetectionTestScene";

const char* BoolText(bool value) { return value ? "True" : "False"; }

const char* ShorterEdgeName(ProcessFrameShorterEdgeLength length) {
    switch (length) {
        case ProcessFrameShorterEdgeLength::Low_144: return "Low_144";
        case ProcessFrameShorterEdgeLength::Med_360: return "Med_360";
        case ProcessFrameShorterEdgeLength::High_720: return "High_720";
        case ProcessFrameShorterEdgeLength::Max: return "Max";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new enumerator lacks a case.
    return "?";
}

// Searched for on every call instead of being kept, and null when there is no manager.
CvDetectionManager* FirstDetectionManager() { return engine::FindObjectOfType<CvDetectionManager>(); }

engine::ui::Text& Caption(engine::GameObject& parent, glm::vec2 size) {
    engine::GameObject& object = engine::GameObject::Create("Label", &parent);
    engine::ui::RectTransform::Of(object).SetSizeDelta(size);
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetFontSize(22.0f);
    text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    text.SetAlignment(engine::ui::Text::Alignment::Center);
    // The label lies over its button and would otherwise take the pointer hits meant for it.
    text.SetRaycastTarget(false);
    return text;
}

// The caption becomes a child of the button's object, which is where SetText later looks for it.
engine::ui::Button& MenuButton(engine::GameObject& parent, const char* name, const char* label, glm::vec2 position) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetSizeDelta({300.0f, 46.0f});
    rect.SetAnchoredPosition(position);
    object.AddComponent<engine::ui::Image>().SetColor({0.2f, 0.3f, 0.55f, 0.9f});
    auto& button = object.AddComponent<engine::ui::Button>();
    Caption(object, {300.0f, 46.0f}).SetText(label);
    return button;
}

}  // namespace

engine::Prefab UIController::Template() {
    return {"UIController", [](engine::GameObject& root) {
                auto& rect = engine::ui::RectTransform::Of(root);
                // Anchors and pivot all sit at the parent's top left corner, so the position below
                // means 10 to the right and 40 down from it.
                rect.SetAnchorMin({0.0f, 1.0f});
                rect.SetAnchorMax({0.0f, 1.0f});
                rect.SetPivot({0.0f, 1.0f});
                rect.SetSizeDelta({320.0f, 660.0f});
                rect.SetAnchoredPosition({10.0f, -40.0f});
                auto& controller = root.AddComponent<UIController>();
                controller.settingsButton = &MenuButton(root, "SettingsButton", "Settings", {0.0f, 305.0f});
                // The settings button is a child of the root and not of the menu, so it stays in
                // place when the menu is hidden and can open it again.
                engine::GameObject& menu = engine::GameObject::Create("Menu", &root);
                engine::ui::RectTransform::Of(menu).SetSizeDelta({320.0f, 600.0f});
                engine::ui::RectTransform::Of(menu).SetAnchoredPosition({0.0f, -25.0f});
                menu.AddComponent<engine::ui::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.6f});
                controller.menuLayoutGroup = &menu;
                float y = 270.0f;
                // Places a button on the current row and leaves y on the next free one, so the
                // order of the calls is the order on screen. The nine buttons land at 270, 220 and
                // so on down to -130, and y ends at -180, where the frame-rate field goes.
                auto next = [&](const char* name) -> engine::ui::Button& {
                    y -= 50.0f;
                    return MenuButton(menu, name, "", {0.0f, y + 50.0f});
                };
                controller.changeModelButton = &next("ChangeModelButton");
                controller.poseProcessorButton = &next("PoseProcessorButton");
                controller.ballProcessorButton = &next("BallProcessorButton");
                controller.frameRotationButton = &next("FrameRotationButton");
                controller.debugFrameButton = &next("DebugFrameButton");
                controller.highResProcessFrameButton = &next("HighResProcessFrameButton");
                controller.poseScaleLevelButton = &next("PoseScaleLevelButton");
                controller.adjustViewportButton = &next("AdjustViewportButton");
                controller.useTrovaCameraButton = &next("TrovaCameraButton");
                // These two captions never change. The other seven menu buttons stay blank until
                // OnStarted writes their values.
                SetText(*controller.changeModelButton, "Next model");
                SetText(*controller.adjustViewportButton, "Adjust viewport");
                engine::GameObject& field = engine::GameObject::Create("FpsInputField", &menu);
                engine::ui::RectTransform::Of(field).SetSizeDelta({300.0f, 46.0f});
                engine::ui::RectTransform::Of(field).SetAnchoredPosition({0.0f, y});
                field.AddComponent<engine::ui::Image>().SetColor({0.15f, 0.15f, 0.15f, 0.95f});
                auto& input = field.AddComponent<engine::ui::InputField>();
                input.SetTextComponent(&Caption(field, {290.0f, 46.0f}));
                // Four characters make 9999 the highest rate that can be typed.
                input.SetCharacterLimit(4);
                controller.fpsInputField = &input;
            }};
}

void UIController::SetText(engine::ui::Button& button, const std::string& text) {
    if (auto* label = button.gameObject().GetComponentInChildren<engine::ui::Text>(true)) label->SetText(text);
}

// Takes a pointer so that a button reference that is not set can be passed straight in and is
// skipped.
void UIController::SetLabel(engine::ui::Button* button, const std::string& text) {
    if (button) SetText(*button, text);
}

// An empty name stands for no active scene. It matches neither hand scene, so callers then take
// the body-pose branch.
std::string UIController::ActiveSceneName() const {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* active = scenes ? scenes->GetActiveScene() : nullptr;
    return active ? active->name() : std::string();
}

void UIController::OnStarted() {
    // Takes over the manager's own configuration, so that the buttons change the object the
    // manager holds. It has to happen before the subscription below, because OnDestroyed removes
    // the handler from whatever poseDetectionConfig points to.
    if (CvDetectionManager* manager = FirstDetectionManager()) poseDetectionConfig = manager->poseDetectionConfig;
    // Keeps a second start from adding the handlers again: a toggle run twice per click would
    // cancel itself. The captions further down are rewritten on each start.
    if (!subscribed_) {
        subscribed_ = true;
        // The callbacks hold this reference and test it on each call instead of capturing the bare
        // pointer, since OnDestroyed does not take them off the buttons.
        engine::Ref<UIController> self(this);
        auto bind = [&](engine::Ref<engine::ui::Button>& button, void (UIController::*handler)()) {
            if (engine::ui::Button* target = button.get())
                target->onClick.Add([self, handler] {
                    if (UIController* controller = self.get()) (controller->*handler)();
                });
        };
        bind(settingsButton, &UIController::SettingsButtonOnClick);
        bind(changeModelButton, &UIController::ChangeModelButtonOnClick);
        bind(poseProcessorButton, &UIController::PoseProcessorButtonButtonOnClick);
        bind(ballProcessorButton, &UIController::BallProcessorButtonButtonOnClick);
        bind(frameRotationButton, &UIController::FrameRotationButtonButtonOnClick);
        bind(debugFrameButton, &UIController::DebugFrameButtonOnClick);
        bind(highResProcessFrameButton, &UIController::HighResProcessFrameButtonOnClick);
        bind(poseScaleLevelButton, &UIController::PoseScaleLevelButtonOnClick);
        bind(useTrovaCameraButton, &UIController::TrovaCameraButtonOnClick);
        if (adjustViewportButton) adjustViewportButton->onClick.Add([] { AdjustViewportButtonOnClick(); });
        if (fpsInputField) {
            fpsInputField->onEndEdit.Add([self](const std::string& text) {
                if (UIController* controller = self.get()) controller->OnFpsEditEnded(text);
            });
        }
        // In the palm scene the processor button shows the hand processor, which a change of the
        // pose processor must not overwrite. processorChange_ then stays 0 and OnDestroyed has
        // nothing to remove.
        if (poseDetectionConfig && ActiveSceneName() != kPalmScene) {
            processorChange_ = poseDetectionConfig->OnProcessorChange.Add([self] {
                if (UIController* controller = self.get()) controller->OnPoseDetectionProcessorChange();
            });
        }
    }
    const bool palm = ActiveSceneName() == kPalmScene;
    std::string processor;
    // Without a hand configuration the palm scene falls back to the pose processor's name, and
    // with neither the caption is a bare "Proc: ".
    if (palm && handDetectionConfig) processor = handDetectionConfig->CurrentProcessorName();
    else if (poseDetectionConfig) processor = poseDetectionConfig->CurrentProcessorName();
    SetLabel(poseProcessorButton.get(), "Proc: " + processor);
    SetLabel(ballProcessorButton.get(), "Ball: " + (ballDetectionConfig ? ballDetectionConfig->CurrentProcessorlName() : std::string()));
    SetLabel(frameRotationButton.get(), fmt::format("Frame Rotation: {0}", frameLoaderExtraRotation ? frameLoaderExtraRotation->value : 0));
    SetLabel(debugFrameButton.get(), fmt::format("Debug: {0}", BoolText(showDebugFrame && showDebugFrame->value)));
    // One button serves two settings. HighResProcessFrameButtonOnClick makes the same test, and
    // the two must agree, or the caption would name a setting that the click does not change.
    if (processFrameResConfig && processFrameResConfig->ignoreHighResProcessFrame) {
        SetLabel(highResProcessFrameButton.get(), fmt::format("Frame Res: {0}", ShorterEdgeName(processFrameResConfig->shorterEdgeLength)));
    } else {
        SetLabel(highResProcessFrameButton.get(), fmt::format("HighResD: {0}", BoolText(useHighResProcessFrame && useHighResProcessFrame->value)));
    }
    SetLabel(poseScaleLevelButton.get(), fmt::format("Pose Scale: {0}", poseDetectionConfig ? poseDetectionConfig->poseModelInputScaleLevel : 0));
    // The camera counts as on if either the asset or the global option says so;
    // TrovaCameraButtonOnClick resolves the pair.
    SetLabel(useTrovaCameraButton.get(),
             fmt::format("TrovaCam: {0}", BoolText((useTrovaCamera && useTrovaCamera->value) || GlobalOptions::shared().enableTrovaCamera)));
}

void UIController::OnFpsEditEnded(const std::string& text) {
    int fps = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fps);
    // The whole text has to be one integer: "60" passes, while "60a", " 60", "+60" and an empty
    // text are refused and leave the frame rate and vertical sync as they were. A leading minus
    // does parse, and the value is passed on unchanged.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        engine::LogError("Cannot parse fps string");
        return;
    }
    engine::QualitySettings::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(fps);
    // Both log lines read the values back from the engine instead of repeating the input.
    engine::LogInfo(fmt::format("V sync : {0}", engine::QualitySettings::vSyncCount()));
    engine::LogInfo(fmt::format("Target frame rate: {0}", engine::Application::targetFrameRate()));
}

void UIController::OnFrame() {
    // Polls the flag, so a change made anywhere shows up here and not just one from the settings
    // button. The comparison limits SetActive to frames where the state differs.
    if (menuLayoutGroup && showLumoSettings && menuLayoutGroup->activeSelf() != showLumoSettings->value) {
        menuLayoutGroup->SetActive(showLumoSettings->value);
    }
}

void UIController::OnDestroyed() {
    // The configuration is shared and can outlive this panel, so the handler has to come off it. A
    // handle of 0 means that none was added.
    if (processorChange_ != 0 && poseDetectionConfig) poseDetectionConfig->OnProcessorChange.Remove(processorChange_);
    processorChange_ = 0;
}

// No reload here: OnFrame picks the flag up.
void UIController::SettingsButtonOnClick() {
    if (showLumoSettings) showLumoSettings->value = !showLumoSettings->value;
}

void UIController::ChangeModelButtonOnClick() {
    const std::string scene = ActiveSceneName();
    // In the two hand scenes a missing hand configuration means that no model changes; the pose
    // model is not touched instead. The scene is reloaded either way.
    if (scene == kPalmScene) {
        if (handDetectionConfig) handDetectionConfig->SetPalmModelToNext();
    } else if (scene == kHandPoseScene) {
        if (handDetectionConfig) handDetectionConfig->SetHandPoseModelToNext();
    } else if (poseDetectionConfig) {
        poseDetectionConfig->autoModelSelection = false;
        poseDetectionConfig->SetDefaultModelToNext();
    }
    ReloadCurrentScene();
}

void UIController::PoseProcessorButtonButtonOnClick() {
    if (ActiveSceneName() == kPalmScene) {
        if (handDetectionConfig) handDetectionConfig->SetProcessorToNext();
    } else if (poseDetectionConfig) {
        // Clears the automatic flag together with the manual step, as ChangeModelButtonOnClick
        // does for the model.
        poseDetectionConfig->autoProcessorSelection = false;
        poseDetectionConfig->SetProcessorToNext();
    }
    ReloadCurrentScene();
}

void UIController::BallProcessorButtonButtonOnClick() {
    if (ballDetectionConfig) ballDetectionConfig->SetProcessorToNext();
    ReloadCurrentScene();
}

void UIController::FrameRotationButtonButtonOnClick() {
    // The remainder brings 270 + 90 back to 0, so four presses make a full turn.
    if (frameLoaderExtraRotation) frameLoaderExtraRotation->value = (frameLoaderExtraRotation->value + 90) % 360;
    ReloadCurrentScene();
}

void UIController::DebugFrameButtonOnClick() {
    if (showDebugFrame) showDebugFrame->value = !showDebugFrame->value;
    ReloadCurrentScene();
}

void UIController::HighResProcessFrameButtonOnClick() {
    // While ignoreHighResProcessFrame is set, the click steps through the resolutions and leaves
    // the high-resolution flag alone.
    if (processFrameResConfig && processFrameResConfig->ignoreHighResProcessFrame) {
        processFrameResConfig->SetProcessFrameResToNext();
    } else if (useHighResProcessFrame) {
        useHighResProcessFrame->value = !useHighResProcessFrame->value;
    }
    ReloadCurrentScene();
}

void UIController::PoseScaleLevelButtonOnClick() {
    // Switches between 144 and 288. Any other starting value goes to 144 first.
    if (poseDetectionConfig) poseDetectionConfig->poseModelInputScaleLevel = poseDetectionConfig->poseModelInputScaleLevel == 144 ? 288 : 144;
    ReloadCurrentScene();
}

void UIController::AdjustViewportButtonOnClick() {
    // Acts on the running manager and changes no configuration, so there is no reload.
    if (CvDetectionManager* manager = FirstDetectionManager()) manager->ShowViewportAdjuster();
}

void UIController::TrovaCameraButtonOnClick() {
    GlobalOptions& options = GlobalOptions::shared();
    // Turns the camera off if either flag had it on, and on only if both were off: asset false
    // with option true gives false, both false gives true. The option is cleared only after it has
    // been read here; left set, it would keep the caption at "True" after the camera was switched
    // off.
    if (useTrovaCamera) useTrovaCamera->value = useTrovaCamera->value ? false : !options.enableTrovaCamera;
    options.enableTrovaCamera = false;
    ReloadCurrentScene();
}

// Renews the caption alone, for processor changes that happen while the scene keeps running.
void UIController::OnPoseDetectionProcessorChange() {
    if (poseDetectionConfig) SetLabel(poseProcessorButton.get(), "Proc: " + poseDetectionConfig->CurrentProcessorName());
}

// The click handlers call this as their last step, so they touch no member once the scene that
// holds the panel may have been replaced.
void UIController::ReloadCurrentScene() {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* active = scenes ? scenes->GetActiveScene() : nullptr;
    if (!active) {
        engine::LogError("UIController: no active scene to reload");
        return;
    }
    scenes->LoadScene(active->name());
}

}  // namespace Lumo
