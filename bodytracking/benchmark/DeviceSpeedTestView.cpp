/*
 * Puts the pose speed test on a screen of its own and shows its progress and outcome. Build lays
 * out a camera, a canvas and two labels, and hangs the view on the canvas object. OnStarted then
 * makes the checker, connects its progress callback to the labels and starts Run, which waits for
 * the adjustment and reads back the choice it stored. The run can outlast the view, so the
 * callback and Run both go through an engine::Ref and test it before touching any member.
 */
#include "bodytracking/benchmark/DeviceSpeedTestView.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <fmt/format.h>

namespace Lumo {
namespace {

// The anchors are fractions of the parent's area. The title spans 0.78 to 1.0 of the height and
// the table 0 to 0.8, so the two areas share a thin strip.
engine::ui::Text& Label(engine::GameObject& parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                        float fontSize) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetSizeDelta({-80.0f, -20.0f});
    auto& text = object.AddComponent<engine::ui::Text>();
    text.SetFontSize(fontSize);
    text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    text.SetAlignment(engine::ui::Text::Alignment::Left);
    text.SetRaycastTarget(false);
    return text;
}

std::string DeviceSpeedTestViewProcessorLabel(int32_t type) {
    return MlProcessorUtils::ProcessorTypeString(static_cast<ProcessorType>(type)).value_or("Unknown");
}

}  // namespace

void DeviceSpeedTestView::Register() {
    // Calling Register again is harmless: the first registration stays.
    if (engine::SceneManager::IsRegistered(kSceneName)) return;
    engine::SceneManager::RegisterScene(kSceneName, &DeviceSpeedTestView::Build);
}

void DeviceSpeedTestView::Build(engine::Scene& scene) {
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.backgroundColor = engine::Color(0.08f, 0.09f, 0.13f);

    engine::GameObject& canvasObject = scene.CreateGameObject("Canvas");
    canvasObject.AddComponent<engine::ui::Canvas>();
    auto& scaler = canvasObject.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    scaler.SetMatchWidthOrHeight(1.0f);
    auto& view = canvasObject.AddComponent<DeviceSpeedTestView>();
    view.titleText = &Label(canvasObject, "Title", {0.0f, 0.78f}, {1.0f, 1.0f}, 44.0f);
    view.tableText = &Label(canvasObject, "Table", {0.0f, 0.0f}, {1.0f, 0.8f}, 34.0f);
}

void DeviceSpeedTestView::OnStarted() {
    checker_ = std::make_shared<DeviceSpeedChecker>(poseDetectionConfig);
    // Run keeps the checker alive on its own, so this callback can fire after the view is gone;
    // the Ref is tested before it is used.
    checker_->onProgress = [self = engine::Ref<DeviceSpeedTestView>(this)](const std::vector<PoseDetectionTestResult>& results,
                                                                          int planned) {
        if (self) self->ShowProgress(results, planned);
    };
    if (titleText) titleText->SetText("Pose detection speed test: starting");
    run_ = Run();
    run_.Forget("DeviceSpeedTestView.Run");
}

void DeviceSpeedTestView::ShowProgress(const std::vector<PoseDetectionTestResult>& results, int planned) {
    if (titleText)
        titleText->SetText(fmt::format("Pose detection speed test: {} of at most {} timed", results.size(), planned));
    if (tableText) tableText->SetText(DeviceSpeedChecker::ResultTable(results));
}

engine::Task<void> DeviceSpeedTestView::Run() {
    // Both locals live in the coroutine, not in the view. After the wait `this` may be destroyed,
    // and checker_ with it, so nothing may be read through the view until self has been tested.
    engine::Ref<DeviceSpeedTestView> self(this);
    const std::shared_ptr<DeviceSpeedChecker> checker = checker_;
    std::string outcome;
    try {
        co_await checker->RunPoseDetectionConfigAdjustment();
        if (!self) co_return;
        const auto chosen = PlayerPrefsStore::poseDetectionTestResultToSelect();
        outcome = chosen ? fmt::format("Chosen: [{}] {} at {:.1f} fps, speed level {}", DeviceSpeedTestViewProcessorLabel(chosen->processorType),
                                       chosen->modelName, chosen->averageFPS,
                                       DeviceSpeedChecker::SpeedLevelName(DeviceSpeedChecker::GetPoseDetectionSpeedLevel()))
                         : "No choice was stored";
    } catch (const engine::OperationCanceledException&) {
        // Cancellation is kept apart from real failures: no error is logged and finished_ stays
        // false. No member is touched here, so self needs no test.
        engine::LogInfo("DeviceSpeedTestView: the speed test was cut off by the app's end; nothing was stored");
        co_return;
    } catch (const std::exception& e) {
        if (!self) co_return;
        outcome = std::string("The speed test failed: ") + e.what();
        engine::LogError("DeviceSpeedTestView: " + outcome);
    }
    // Success and failure both arrive here, so finished_ means that the run has ended, not that a
    // model was chosen. It is set last, once the title and the log hold the outcome.
    if (titleText) titleText->SetText("Pose detection speed test: done. " + outcome);
    engine::LogInfo(std::string(kFinishedLog) + ". " + outcome);
    finished_ = true;
}

}  // namespace Lumo
