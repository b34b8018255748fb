/*
 * Steers by speed instead of position: each frame the smoothing updates the stored velocity, which
 * is handed to the rigid body. Position is written directly only by a teleport or when the side
 * constraint pulls the hand back to x = 0.
 */
#include "buildingblocks/colliders/PlayerHandColliderWithVelocity.h"

#include "engine/base/SmoothDamp.h"
#include "engine/time/Time.h"

namespace Fizzmoor::Common {

void PlayerHandColliderWithVelocity::OnCreated() {
    rigidBody = GetComponent<engine::Rigidbody2D>();
    mCollider = GetComponent<engine::Collider2D>();
    if (mCollider) mCollider->SetEnabled(false);
    if (engine::GameObject* picture = image.get()) picture->SetActive(true);
}

void PlayerHandColliderWithVelocity::ActivateHands(std::optional<int> playerIndexForHorizontalConstraint) {
    if (mCollider) mCollider->SetEnabled(true);
    playerIndex = playerIndexForHorizontalConstraint;
}

void PlayerHandColliderWithVelocity::TeleportToInputNode() {
    if (engine::GameObject* node = inputNode.get()) transform().SetPosition(node->transform().position());
}

void PlayerHandColliderWithVelocity::OnFrame() {
    if (engine::GameObject* node = inputNode.get()) {
        const glm::vec3 current = transform().position();
        const glm::vec3 target = node->transform().position();
        const float dt = engine::Time::deltaTime();
        for (int axis = 0; axis < 3; ++axis) {
            // The returned position is dropped on purpose; what counts is velocity[axis], which
            // the call updates and the next frame continues from.
            engine::SmoothDamp(current[axis], target[axis], velocity[axis], dampingTimeWindow, dt);
        }
        if (rigidBody) rigidBody->SetVelocity({velocity.x, velocity.y});
    }
    if (playerIndex) {
        glm::vec3 position = transform().position();
        // Player 0 at x = 0.2 is put back to 0, while the velocity is left as it is.
        const bool crossed = *playerIndex == 0 ? position.x >= 0.0f : position.x <= 0.0f;
        if (crossed) {
            position.x = 0.0f;
            transform().SetPosition(position);
        }
    }
}

}  // namespace Fizzmoor::Common
