/*
 * Copies the measured tilt onto a model; a zero-length up vector cannot be normalized, so the
 * transform then keeps its previous rotation.
 */
#include "bodytracking/motion/GyroSetupState.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Transform.h"

namespace Lumo {

void GyroSetupState::RotatePhoneToMatchWorldPhone(engine::Transform& phoneTransform) const {
    if (glm::length(phoneYInWorld) <= 0.0f) return;
    phoneTransform.SetLocalRotation(glm::rotation(glm::vec3(0, 1, 0), glm::normalize(phoneYInWorld)));
}

}  // namespace Lumo
