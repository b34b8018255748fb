/*
 * Stores the latest accepted angle both as degrees and as a quaternion for the derived actuators
 * to follow, and drives the animator's flag from it. A non-finite angle is dropped, so the earlier
 * target stays.
 */
#include "minigames/archery/ZRotationActuator.h"

#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Archery {

void ZRotationActuator::UpdateRotation(float zRotation) {
    if (!std::isfinite(zRotation)) return;
    float z = zRotation;
    if (setAngleLimit) z = std::clamp(z, std::min(minAngle, maxAngle), std::max(minAngle, maxAngle));
    zRotationNeeded = z;
    targetRotation = glm::angleAxis(glm::radians(z), glm::vec3(0.0f, 0.0f, 1.0f));
}

void ZRotationActuator::UpdateRotatingLook() {
    if (!attachAnimator || !zRotationNeeded) return;
    engine::Animator* animator = rotationAnimator.get();
    if (!animator) return;
    const bool large = std::abs(*zRotationNeeded) >= zRotationMinimumThreshold;
    // The flag is set only when the state changes, not on each call.
    if (large && !isRotating) {
        animator->SetBool(kIsRotating, true);
        isRotating = true;
    } else if (!large && isRotating) {
        animator->SetBool(kIsRotating, false);
        isRotating = false;
    }
}

}  // namespace Fizzmoor::Archery
