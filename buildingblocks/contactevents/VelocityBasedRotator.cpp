/*
 * Derives a wanted angle from the body's velocity each frame and turns the target towards it by a
 * limited step, landing exactly on it once it is within reach.
 */
#include "buildingblocks/contactevents/VelocityBasedRotator.h"

#include "engine/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

void VelocityBasedRotator::OnCreated() {
    body_ = GetComponent<engine::Rigidbody2D>();
    if (!targetTransform) targetTransform = &gameObject();
}

void VelocityBasedRotator::OnFrame() {
    if (!body_ || !targetTransform) return;
    const glm::vec2 v = body_->velocity();
    // A zero velocity has no direction, so it is refused even when the minimum is 0.
    if (glm::length(v) < minimumVelocityMagnitude || glm::length(v) == 0.0f) return;
    // Moving straight up gives 90 degrees: Right keeps 90, Up subtracts 90 and wants 0.
    rotationAngle = glm::degrees(std::atan2(v.y, v.x)) - 90.0f * static_cast<float>(referenceDirection);
    engine::Transform& target = targetTransform->transform();
    const glm::quat wanted = glm::angleAxis(glm::radians(rotationAngle), glm::vec3(0, 0, 1));
    const glm::quat current = target.rotation();
    // The angle between the two rotations, and a step of at most rotationSpeed * dt towards it.
    const float between = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(current, wanted)))));
    const float step = rotationSpeed * engine::Time::deltaTime();
    // Setting the wanted rotation directly avoids overshooting and a division by zero.
    if (between <= step || between == 0.0f) {
        target.SetRotation(wanted);
    } else {
        target.SetRotation(glm::slerp(current, wanted, step / between));
    }
}

}  // namespace Fizzmoor::Common
