/*
 * Copies the body's velocity into each listed animator once per frame, in up to three forms chosen
 * by independent flags; the body is looked up once, at creation.
 */
#include "buildingblocks/contactevents/VelocityBasedAnimationTrigger.h"

#include "engine/core/GameObject.h"

#include <cmath>

namespace Fizzmoor::Common {
namespace {

// The limit itself still counts as idle: with idle 0.01, -0.005 and 0.01 give 0, while -2 gives
// -1.
int Direction(float value, float idle) {
    if (std::abs(value) <= idle) return 0;
    return value > 0.0f ? 1 : -1;
}

}  // namespace

void VelocityBasedAnimationTrigger::OnCreated() { body_ = GetComponent<engine::Rigidbody2D>(); }

void VelocityBasedAnimationTrigger::OnFrame() {
    if (animators.empty() || !body_) return;
    const glm::vec2 v = body_->velocity();
    for (const auto& animatorRef : animators) {
        engine::Animator* animator = animatorRef.get();
        // An empty reference is skipped, so the animators after it still get their values.
        if (!animator) continue;
        if (emitSpeed) {
            animator->SetFloat("speedX", std::abs(v.x));
            animator->SetFloat("speedY", std::abs(v.y));
        }
        if (emitVelocity) {
            animator->SetFloat("velocityX", v.x);
            animator->SetFloat("velocityY", v.y);
        }
        if (emitDirection) {
            animator->SetInteger("directionX", Direction(v.x, maxSpeedConsideredIdle));
            animator->SetInteger("directionY", Direction(v.y, maxSpeedConsideredIdle));
        }
    }
}

}  // namespace Fizzmoor::Common
