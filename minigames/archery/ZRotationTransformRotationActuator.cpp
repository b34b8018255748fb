/*
 * Turns an object towards the stored target in steps scaled by frame time, and lands on it exactly
 * once the remaining angle fits in one step.
 */
#include "minigames/archery/ZRotationTransformRotationActuator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Archery {

void ZRotationTransformRotationActuator::OnFrame() {
    if (!HasTarget()) return;
    if (engine::GameObject* target = rotationTarget.get()) {
        const glm::quat current = target->transform().rotation();
        // The angle of the shorter turn between the two rotations.
        const glm::quat difference = glm::normalize(current) * glm::inverse(*targetRotation);
        // A quaternion and its negative are the same rotation, hence the absolute w; the clamp
        // keeps rounding from giving acos a value above 1.
        const float angle = glm::degrees(2.0f * std::acos(std::clamp(std::abs(difference.w), 0.0f, 1.0f)));
        const float step = maxAngleRotationPerUpdate * engine::Time::deltaTime();
        if (angle <= step || !(angle > 0.0f)) {
            target->transform().SetRotation(*targetRotation);
        } else if (step > 0.0f) {
            // At 10 degrees per second a 0.02 s frame steps 0.2 degrees; with 40 left the fraction
            // is 0.005.
            target->transform().SetRotation(glm::slerp(glm::normalize(current), *targetRotation, step / angle));
        }
    }
    UpdateRotatingLook();
}

}  // namespace Fizzmoor::Archery
