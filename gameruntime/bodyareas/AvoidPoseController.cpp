/*
 * Turns the pose shapes attached to one object into zones in the play area and tests target bounds
 * against them. OnStarted caches the shapes and the transformer, so it has to run before the
 * queries, and a shape added afterwards is not seen until it runs again. Each query rebuilds the
 * zones from the shapes' current state, so nothing goes stale between frames. Without a
 * transformer both gatherers return an empty list, which reads as no overlap.
 */
#include "gameruntime/bodyareas/AvoidPoseController.h"

#include "gameruntime/bodyareas/PoseBox.h"
#include "gameruntime/core/ARGameCore.h"
#include "gameruntime/bodyareas/PoseCircle.h"
#include "gameruntime/ui/TwoPlayerAreaTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"

namespace Fizzmoor::Common {

float AvoidPoseController::AreaWidth() const {
    engine::ui::RectTransform* rect = videoFrameTransform.get();
    // Only the local scale enters, so scaling on a parent has no effect here. A rect 1920 wide at
    // local x scale 0.01 gives 19.2.
    return rect ? rect->rect().width * rect->gameObject().transform().localScale().x : 0.0f;
}

void AvoidPoseController::OnStarted() {
    if (!gameCore) gameCore = engine::FindObjectOfType<ARGameCore>(true);
    if (!videoFrameTransform) {
        if (ARGameCore* core = gameCore.get()) videoFrameTransform = core->videoFrameTransform;
    }
    // Emptied first so that a second start does not list the same shapes twice.
    poseBoxes.clear();
    poseCircles.clear();
    for (PoseBox* box : gameObject().GetComponents<PoseBox>()) poseBoxes.emplace_back(box);
    for (PoseCircle* circle : gameObject().GetComponents<PoseCircle>()) poseCircles.emplace_back(circle);
    transformer = gameObject().GetComponent<TwoPlayerAreaTransform>();
}

std::vector<engine::Bounds> AvoidPoseController::GetAllBoxBounds() const {
    std::vector<engine::Bounds> bounds;
    const TwoPlayerAreaTransform* transform = transformer.get();
    if (!transform) return bounds;
    for (const engine::Ref<PoseBox>& entry : poseBoxes) {
        const PoseBox* box = entry.get();
        if (!box || !box->gameObject().activeInHierarchy() || !box->IsValid()) continue;
        // The transform moves the centre only; the box keeps its own size.
        bounds.emplace_back(transform->TransformPosePosition(box->Position(), AreaWidth()), box->Size());
    }
    return bounds;
}

std::vector<engine::Bounds> AvoidPoseController::GetAllCircleBounds() const {
    std::vector<engine::Bounds> bounds;
    const TwoPlayerAreaTransform* transform = transformer.get();
    if (!transform) return bounds;
    for (const engine::Ref<PoseCircle>& entry : poseCircles) {
        const PoseCircle* circle = entry.get();
        if (!circle || !circle->gameObject().activeInHierarchy() || !circle->IsValid()) continue;
        const engine::Bounds b = circle->ToBounds();
        // A circle that passes IsValid can still yield default bounds, which count here as no
        // zone.
        if (b == engine::Bounds()) continue;
        bounds.emplace_back(transform->TransformTargetPosition(circle->Center(), AreaWidth()), b.size());
    }
    return bounds;
}

std::vector<engine::Bounds> AvoidPoseController::GetAllBounds() const {
    std::vector<engine::Bounds> all;
    if (avoidPoseBox) all = GetAllBoxBounds();
    if (avoidPoseCircle) {
        std::vector<engine::Bounds> circles = GetAllCircleBounds();
        all.insert(all.end(), circles.begin(), circles.end());
    }
    return all;
}

bool AvoidPoseController::OverLapWithTargets(const std::vector<engine::Bounds>& targets) const {
    const std::vector<engine::Bounds> zones = GetAllBounds();
    // With either list empty there is no pair to test.
    if (zones.empty() || targets.empty()) return false;
    for (const engine::Bounds& target : targets) {
        for (const engine::Bounds& zone : zones) {
            if (zone.Intersects(target)) return true;
        }
    }
    return false;
}

}  // namespace Fizzmoor::Common
