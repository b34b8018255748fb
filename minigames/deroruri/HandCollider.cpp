/*
 * Moves one hand after its input node, decides whether its collider is on, and turns contacts with
 * tagged fish into fishSlapped events. OnFrame steers the body by velocity alone, while
 * UpdateColliderState runs when the owner of the hand calls it.
 */
#include "minigames/deroruri/HandCollider.h"

#include "engine/base/SmoothDamp.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "minigames/common/BoundaryDestructive.h"

namespace Fizzmoor::DeroRuri {

void HandCollider::OnCreated() {
    if (!mCollider) mCollider = GetComponent<engine::Collider2D>();
    if (!mRigidBody) mRigidBody = GetComponent<engine::Rigidbody2D>();
}

void HandCollider::OnFrame() {
    if (!inputNode || !mRigidBody) return;
    const glm::vec3 target = inputNode->transform().position();
    const glm::vec3 current = transform().position();
    const float dt = engine::Time::deltaTime();
    // The damped position is dropped: what counts is the velocity SmoothDamp updates, which the
    // body then follows. That velocity has to last from frame to frame, as each step starts from
    // the one before.
    engine::SmoothDamp(current.x, target.x, velocity.x, dampingTimeWindow, dt);
    engine::SmoothDamp(current.y, target.y, velocity.y, dampingTimeWindow, dt);
    engine::SmoothDamp(current.z, target.z, velocity.z, dampingTimeWindow, dt);
    mRigidBody->SetVelocity({velocity.x, velocity.y});
}

void HandCollider::UpdateColliderState(int playerIndex) {
    if (!mCollider) return;
    // A switched-off collider has no shapes and so no bounds: its last width is kept, around where
    // its body is now, so it does not flicker on and off at the middle line.
    float minX = 0.0f, maxX = 0.0f;
    if (mCollider->hasShapes()) {
        const engine::Bounds2D bounds = mCollider->bounds();
        minX = bounds.min().x;
        maxX = bounds.max().x;
        halfWidth_ = 0.5f * (maxX - minX);
        // The collider need not be centred on the transform, so the offset is stored with the
        // width.
        centreOffset_ = 0.5f * (maxX + minX) - transform().position().x;
    } else {
        // Before any measurement both values are 0, and the hand is judged as a point at its
        // position.
        const float centre = transform().position().x + centreOffset_;
        minX = centre - halfWidth_;
        maxX = centre + halfWidth_;
    }
    // For player 0, a hand 1 wide centred at x = -0.5 has its right edge at 0 and is on; at -0.3
    // the edge is at 0.2 and it is off.
    mCollider->SetEnabled(playerIndex == 0 ? maxX <= 0.0f : minX >= 0.0f);
}

void HandCollider::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.enabled || !collision.collider) return;
    engine::GameObject& other = Fizzmoor::Common::BoundaryDestructive::ContactObject(*collision.collider);
    if (!other.CompareTag(kFishTag)) return;
    // Without contact points the other object's position stands in.
    const glm::vec2 point = collision.contacts.empty() ? glm::vec2(other.transform().position())
                                                       : collision.contacts.front().point;
    fishSlapped.Invoke(other.instanceId(), point);
}

}  // namespace Fizzmoor::DeroRuri
