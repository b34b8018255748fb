#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace Lumo {

class CvDetectionManager;
class PoseDetectionConfig;

// Developer control of the pose pipeline in internal builds, on the object of a detection
// manager: gives the manager a pose configuration of its own and starts it itself; keys 5 and 6
// (or the pane in the status bar's details) cycle the processor and the pose model, 7 flips
// parallel decoding. A new model or processor takes effect when the scene is reloaded: the
// chosen configuration survives the reload. Does nothing with internal features off. Main thread.
class PoseModelSelectionButton : public engine::Component {
public:
    // The applied override, kept across scene loads; none for the defaults.
    static std::shared_ptr<PoseDetectionConfig> globalPoseDetectionConfigs;

    engine::Prefab poseModelSelectionPaneTemplate;
    engine::Ref<engine::GameObject> poseModelSelectionPaneObject;
    engine::Ref<CvDetectionManager> cvDetectionManager;
    std::shared_ptr<PoseDetectionConfig> currentConfigOverride;
    bool isStarted = false;
    bool pendingRestart = false;

    void NextProcessorType();
    // The body-landmark model while the two-stage back-end runs, else the bottom-up model.
    void NextModel();
    void ToggleParallelDecode();
    void ApplyConfigOverride();
    void ResetConfigOverride();
    void ReloadScene();
    // "GPU: top-down:pose_landmark_full" and "\n(Reload to apply)" while a change waits.
    std::string CurrentSelection() const;
    void ResetConfigAndStartDetection();
    void OverridePoseDetectionConfig();
    void HandleConfiguratorChanges();
    void InitializeDebugButtons();

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    bool enabled_ = false;
    // The configuration last given to the manager, to notice another configurator's.
    std::shared_ptr<PoseDetectionConfig> given_;
};

}  // namespace Lumo
