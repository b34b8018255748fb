/*
 * Steers the anchor's body towards its body point each frame by velocity rather than by position,
 * so the physics step does the moving and the joint can pull the creature along.
 */
#include "minigames/shakeitoff/StickyAttackerPoseNodeFollower.h"

#include "engine/base/SmoothDamp.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/time/Time.h"

namespace Fizzmoor::ShakeItOff {

void StickyAttackerPoseNodeFollower::OnCreated() { body_ = GetComponent<engine::Rigidbody>(); }

void StickyAttackerPoseNodeFollower::OnFrame() {
    engine::GameObject* node = inputNodeGO.get();
    if (!node) return;
    const glm::vec3 current = transform().position();
    const glm::vec3 target = node->transform().position();
    const float dt = engine::Time::deltaTime();
    // The smoothed position SmoothDamp returns is dropped; only the velocity it updates in place
    // is used, carried from frame to frame.
    for (int axis = 0; axis < 3; ++axis) engine::SmoothDamp(current[axis], target[axis], velocity[axis], dampingTimeWindow, dt);
    if (body_) body_->SetVelocity(velocity);
}

}  // namespace Fizzmoor::ShakeItOff
