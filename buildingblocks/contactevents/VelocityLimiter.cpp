/*
 * Reads the body's velocity each physics step, shortens or clamps it, and writes it back.
 */
#include "buildingblocks/contactevents/VelocityLimiter.h"

#include "engine/core/GameObject.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace Fizzmoor::Common {

void VelocityLimiter::OnCreated() { body_ = GetComponent<engine::Rigidbody2D>(); }

void VelocityLimiter::OnPhysicsStep() {
    engine::Rigidbody2D* body = body_.get();
    if (!body) return;
    glm::vec2 v = body->velocity();
    if (limitByMagnitude) {
        const float length = glm::length(v);
        const float limit = glm::max(0.0f, maximumMagnitude);
        // Scaling keeps the direction: (3, -4) has length 5, so a limit of 2.5 halves it to (1.5,
        // -2).
        if (length > limit) v = length > 0.0f ? v * (limit / length) : glm::vec2(0.0f);
    } else {
        // Makes negative settings usable, since clamp needs its lower bound below the upper.
        const glm::vec2 limit = glm::abs(maximumSpeed);
        v = glm::clamp(v, -limit, limit);
    }
    body->SetVelocity(v);
}

}  // namespace Fizzmoor::Common
