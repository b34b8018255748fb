/*
 * Steers a 2D body by velocity instead of placing it. Each physics step averages the usable points
 * into a target and turns the gap to it into the speed that closes it in one step, up to a cap.
 */
#include "minigames/common/BodyPointChaser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

bool BodyPointChaser::Target(glm::vec2& target) const {
    glm::vec2 sum(0.0f);
    int count = 0;
    for (const auto& point : points) {
        const engine::GameObject* object = point.get();
        if (!object || !object->activeInHierarchy()) continue;
        const glm::vec3 at = object->transform().position();
        // One NaN or infinite point would spoil the whole average and, through it, the body's
        // velocity.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
        sum += glm::vec2(at.x, at.y);
        ++count;
    }
    if (count == 0) return false;
    target = sum / static_cast<float>(count) + offset;
    return true;
}

void BodyPointChaser::OnPhysicsStep() {
    engine::Rigidbody2D* rigidbody = body.get();
    if (!rigidbody) return;
    glm::vec2 target;
    if (!Target(target)) {
        rigidbody->SetVelocity({0.0f, 0.0f});
        return;
    }
    const float dt = std::max(engine::Time::fixedDeltaTime(), 1e-4f);
    glm::vec2 velocity = (target - rigidbody->position()) / dt;
    const float speed = glm::length(velocity);
    // Scaling keeps the direction: a gap of 1 unit at a step of 0.02 s asks for speed 50, which a
    // cap of 25 halves, so the body covers 0.5.
    if (speed > maxSpeed) velocity *= maxSpeed / speed;
    rigidbody->SetVelocity(velocity);
}

}  // namespace Fizzmoor::Common
