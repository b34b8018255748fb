#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class InputField;
}  // namespace engine::ui

namespace Lumo {

class BallDetectionConfig;
class ConfigurableBool;
class ConfigurableInt;
class HandDetectionConfig;
class PoseDetectionConfig;
class ProcessFrameResConfig;

// The settings panel of the body-tracking test scenes: buttons that switch models, processors,
// the frame rotation, the debug frame, the process-frame resolution, the pose input scale, the
// native camera and the viewport dialog, and a frame-rate field. Most change a shared
// configuration asset and reload the scene so that the pipeline is rebuilt with the new value.
// Main thread.
class UIController : public engine::Component {
public:
    engine::Ref<engine::ui::Button> settingsButton;
    engine::Ref<engine::ui::Button> changeModelButton;
    engine::Ref<engine::ui::Button> poseProcessorButton;
    engine::Ref<engine::ui::Button> ballProcessorButton;
    engine::Ref<engine::ui::Button> frameRotationButton;
    engine::Ref<engine::ui::Button> debugFrameButton;
    engine::Ref<engine::ui::Button> highResProcessFrameButton;
    engine::Ref<engine::ui::Button> poseScaleLevelButton;
    engine::Ref<engine::ui::Button> adjustViewportButton;
    engine::Ref<engine::ui::Button> useTrovaCameraButton;
    engine::Ref<engine::ui::InputField> fpsInputField;
    engine::Ref<engine::GameObject> menuLayoutGroup;

    std::shared_ptr<ConfigurableBool> showLumoSettings;
    std::shared_ptr<ConfigurableInt> frameLoaderExtraRotation;
    std::shared_ptr<BallDetectionConfig> ballDetectionConfig;
    std::shared_ptr<PoseDetectionConfig> poseDetectionConfig;
    std::shared_ptr<HandDetectionConfig> handDetectionConfig;
    std::shared_ptr<ProcessFrameResConfig> processFrameResConfig;
    std::shared_ptr<ConfigurableBool> showDebugFrame;
    std::shared_ptr<ConfigurableBool> useHighResProcessFrame;
    std::shared_ptr<ConfigurableBool> useTrovaCamera;

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void SettingsButtonOnClick();
    void ChangeModelButtonOnClick();
    void PoseProcessorButtonButtonOnClick();
    void BallProcessorButtonButtonOnClick();
    void FrameRotationButtonButtonOnClick();
    void DebugFrameButtonOnClick();
    void HighResProcessFrameButtonOnClick();
    void PoseScaleLevelButtonOnClick();
    static void AdjustViewportButtonOnClick();
    void TrovaCameraButtonOnClick();
    void OnPoseDetectionProcessorChange();
    // Loads the active scene again by its name, replacing it.
    static void ReloadCurrentScene();
    // The frame-rate field's text when editing ends: an integer becomes the target frame rate
    // (vertical sync off); anything else logs "Cannot parse fps string".
    void OnFpsEditEnded(const std::string& text);

    // The panel drawn from shapes: the settings button in a corner and the menu of the others.
    static engine::Prefab Template();

private:
    static void SetText(engine::ui::Button& button, const std::string& text);
    static void SetLabel(engine::ui::Button* button, const std::string& text);
    std::string ActiveSceneName() const;

    engine::EventHandle processorChange_ = 0;
    bool subscribed_ = false;
};

}  // namespace Lumo
