/*
 * Cycles the pose model and processor by key or pane and carries the choice across a scene reload.
 * OnCreated gives the manager a configuration and takes over its start; the first active OnFrame
 * settles changes by other configurators, builds the pane and starts detection, in that order.
 * Later choices edit the shared configuration in place, and ApplyConfigOverride publishes it in a
 * static pointer that the component of the reloaded scene picks up.
 */
#include "bodytracking/detection/PoseModelSelectionButton.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/detection/PoseModelSelectionPane.h"
#include "bodytracking/detection/RuntimeStatusBar.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "bodytracking/records/GlobalOptions.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

#include <fmt/format.h>

namespace Lumo {
namespace {

bool PoseModelSelectionButtonInternalFeatures() { return GlobalOptions::shared().enableInternalFeatures; }

// Whether the engine would run the two-stage back-end for this configuration.
bool RunsTopDown(const PoseDetectionConfig& config) {
    // The engine's rule is static, so no running engine is needed; the 256x144 passed in is fixed
    // here, not read from a detector.
    return PoseDetectionEngine::ShouldUseTopDown(config, config.CurrentPoseModelName(), cv::Size2d(256, 144),
                                                 config.CurrentProcessorType());
}

}  // namespace

std::shared_ptr<PoseDetectionConfig> PoseModelSelectionButton::globalPoseDetectionConfigs;

void PoseModelSelectionButton::OnCreated() {
    enabled_ = PoseModelSelectionButtonInternalFeatures();
    if (!enabled_) return;
    engine::LogInfo("PoseModelSelectionButton enabled.");
    cvDetectionManager = GetComponent<CvDetectionManager>();
    if (!cvDetectionManager) {
        engine::LogError("PoseModelSelectionButton: no CvDetectionManager on its object");
        enabled_ = false;
        return;
    }
    OverridePoseDetectionConfig();
    // The first active OnFrame starts the manager instead, after HandleConfiguratorChanges. The
    // early returns above leave autoStart as it was.
    cvDetectionManager->autoStart = false;
}

void PoseModelSelectionButton::OverridePoseDetectionConfig() {
    if (globalPoseDetectionConfigs) {
        engine::LogInfo("globalPoseDetectionConfigs is set.");
        currentConfigOverride = globalPoseDetectionConfigs;
    } else {
        currentConfigOverride = std::make_shared<PoseDetectionConfig>();
    }
    if (CvDetectionManager* manager = cvDetectionManager.get()) manager->poseDetectionConfig = currentConfigOverride;
    given_ = currentConfigOverride;
}

void PoseModelSelectionButton::OnFrame() {
    CvDetectionManager* manager = cvDetectionManager.get();
    if (!enabled_ || !manager || !manager->gameObject().activeInHierarchy()) return;
    if (!isStarted) {
        isStarted = true;
        ResetConfigAndStartDetection();
    }
    // One action per frame: with 5 and 6 pressed in the same frame, only the processor changes.
    if (engine::Input::KeyDown(engine::KeyCode::Alpha5)) NextProcessorType();
    else if (engine::Input::KeyDown(engine::KeyCode::Alpha6)) NextModel();
    else if (engine::Input::KeyDown(engine::KeyCode::Alpha7)) ToggleParallelDecode();
}

void PoseModelSelectionButton::ResetConfigAndStartDetection() {
    HandleConfiguratorChanges();
    InitializeDebugButtons();
    engine::LogInfo("Start CvDetectionManager.");
    if (CvDetectionManager* manager = cvDetectionManager.get()) manager->StartRunning();
}

// Notices another configurator by pointer: a replaced configuration differs from given_, while
// edits made inside the shared object do not count and need no copying. Only poseModelIndex is
// taken over; the manager then gets this component's object back, so later key presses edit the
// one it holds. Needs currentConfigOverride, which OnCreated sets.
void PoseModelSelectionButton::HandleConfiguratorChanges() {
    CvDetectionManager* manager = cvDetectionManager.get();
    if (!manager || manager->poseDetectionConfig == given_) return;
    engine::LogInfo("Preserving configuration changes from other Configurators.");
    if (manager->poseDetectionConfig) currentConfigOverride->poseModelIndex = manager->poseDetectionConfig->poseModelIndex;
    manager->poseDetectionConfig = currentConfigOverride;
    given_ = currentConfigOverride;
}

void PoseModelSelectionButton::InitializeDebugButtons() {
    RuntimeStatusBar* bar = RuntimeStatusBar::instance;
    // Without a status bar or its details there is no pane, but the keys still work.
    if (!bar || !bar->details) return;
    const engine::Prefab& pane = poseModelSelectionPaneTemplate.build ? poseModelSelectionPaneTemplate : PoseModelSelectionPane::Template();
    engine::GameObject& object = engine::Instantiate(pane, &gameObject());
    if (auto* view = object.GetComponent<PoseModelSelectionPane>()) view->SetModel(this);
    poseModelSelectionPaneObject = &object;
    bar->AddDetails(object);
}

void PoseModelSelectionButton::NextProcessorType() {
    if (!currentConfigOverride) return;
    currentConfigOverride->SetProcessorToNext();
    ApplyConfigOverride();
}

void PoseModelSelectionButton::NextModel() {
    if (!currentConfigOverride) return;
    if (RunsTopDown(*currentConfigOverride)) currentConfigOverride->SetTopDownLandmarkModelToNext();
    else currentConfigOverride->SetDefaultModelToNext();
    ApplyConfigOverride();
}

// The flag belongs to the manager, not to the configuration, so no restart is marked and
// globalPoseDetectionConfigs does not carry it.
void PoseModelSelectionButton::ToggleParallelDecode() {
    if (CvDetectionManager* manager = cvDetectionManager.get()) manager->parallelDecode = !manager->parallelDecode;
}

// Expects the edit to be made already and currentConfigOverride to be set, as both callers ensure.
// The auto flags are cleared so that the configuration stands for a choice made by hand.
void PoseModelSelectionButton::ApplyConfigOverride() {
    pendingRestart = true;
    currentConfigOverride->autoModelSelection = false;
    currentConfigOverride->autoProcessorSelection = false;
    globalPoseDetectionConfigs = currentConfigOverride;
}

// Drops only the kept pointer: currentConfigOverride and the shown selection stay as they are
// until a reload, when OverridePoseDetectionConfig finds none and makes a default configuration.
void PoseModelSelectionButton::ResetConfigOverride() {
    pendingRestart = false;
    globalPoseDetectionConfigs.reset();
}

void PoseModelSelectionButton::ReloadScene() {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* active = scenes ? scenes->GetActiveScene() : nullptr;
    if (!active) {
        engine::LogError("PoseModelSelectionButton: no active scene to reload");
        return;
    }
    scenes->LoadScene(active->name());
}

std::string PoseModelSelectionButton::CurrentSelection() const {
    if (!currentConfigOverride) return "";
    const std::string model = RunsTopDown(*currentConfigOverride)
                                  ? "top-down:" + currentConfigOverride->CurrentTopDownLandmarkModelName()
                                  : currentConfigOverride->CurrentPoseModelName();
    return fmt::format("{0}: {1}{2}", currentConfigOverride->CurrentProcessorName(), model,
                       pendingRestart ? "\n(Reload to apply)" : "");
}

void PoseModelSelectionButton::OnDestroyed() {
    // The pane was handed to the status bar, so it is destroyed explicitly along with the
    // component its buttons act on.
    if (engine::GameObject* pane = poseModelSelectionPaneObject.get()) engine::Destroy(pane);
    poseModelSelectionPaneObject.reset();
}

}  // namespace Lumo
