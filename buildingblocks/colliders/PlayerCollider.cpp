/*
 * Copies world positions, so the objects may have different parents; without a body point nothing
 * moves.
 */
#include "buildingblocks/colliders/PlayerCollider.h"

#include "engine/physics2d/CircleCollider2D.h"

namespace Fizzmoor::Common {

void PlayerCollider::OnStarted() {
    if (colliderRadius <= 0.0f) return;
    if (engine::GameObject* node = poseNode.get()) {
        // A body point without a circle collider is still followed; only the radius is skipped.
        if (auto* circle = node->GetComponent<engine::CircleCollider2D>()) circle->SetRadius(colliderRadius);
    }
}

void PlayerCollider::OnFrame() {
    engine::GameObject* node = poseNode.get();
    if (!node) return;
    const glm::vec3 position = node->transform().position();
    transform().SetPosition(position);
    if (engine::GameObject* view = debugView.get()) view->transform().SetPosition(position);
}

}  // namespace Fizzmoor::Common
