/*
 * Copies a marker's world position and collider radius into plain fields at start and on each
 * frame, so readers see the values of the last update.
 */
#include "gameruntime/bodyareas/PoseCircle.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"

namespace Fizzmoor::Common {

engine::Bounds PoseCircle::ToBounds() const {
    if (!isValid) return engine::Bounds();
    return engine::Bounds(center, {2.0f * radius, 2.0f * radius, 0.0f});
}

void PoseCircle::UpdateCircle() {
    engine::GameObject* marker = poseNode.get();
    if (!marker || !marker->activeInHierarchy()) {
        isValid = false;
        return;
    }
    isValid = true;
    center = marker->transform().position();
    // Without a collider the last radius stays, so one set in the scene keeps working.
    if (engine::CircleCollider2D* collider = circleCollider.get()) radius = collider->radius();
}

void PoseCircle::OnStarted() {
    if (engine::GameObject* marker = poseNode.get()) circleCollider = marker->GetComponent<engine::CircleCollider2D>();
    UpdateCircle();
}

void PoseCircle::OnFrame() { UpdateCircle(); }

}  // namespace Fizzmoor::Common
