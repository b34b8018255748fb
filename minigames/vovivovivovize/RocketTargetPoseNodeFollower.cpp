/*
 * Makes a marker trail a body point by giving its physics body a smoothed velocity each frame, and
 * removes the marker on request.
 */
#include "minigames/vovivovivovize/RocketTargetPoseNodeFollower.h"

#include "engine/base/SmoothDamp.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

namespace Fizzmoor::RocketWrangler {

void RocketTargetPoseNodeFollower::OnCreated() { body_ = GetComponent<engine::Rigidbody2D>(); }

void RocketTargetPoseNodeFollower::OnFrame() {
    engine::GameObject* node = inputNodeGO.get();
    if (!node) return;
    const glm::vec3 current = transform().position();
    const glm::vec3 target = node->transform().position();
    const float dt = engine::Time::deltaTime();
    // The position that SmoothDamp returns is dropped; the velocity it updates is kept between
    // frames and moves the body.
    for (int axis = 0; axis < 3; ++axis) engine::SmoothDamp(current[axis], target[axis], velocity[axis], dampingTimeWindow, dt);
    if (body_) body_->SetVelocity({velocity.x, velocity.y});
}

void RocketTargetPoseNodeFollower::TriggerDestroyTarget() {
    if (!gameObject().IsDestroying()) engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::RocketWrangler
