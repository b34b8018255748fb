/*
 * Keeps one process-wide gravity vector, which the world reads when it is made and at each step; a
 * non-finite vector leaves it unchanged.
 */
#include "engine/physics3d/Physics3D.h"

#include <cmath>

namespace engine {
namespace {
constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
glm::vec3 gGravity = kDefaultGravity;
}  // namespace

glm::vec3 Physics3D::gravity() { return gGravity; }

void Physics3D::SetGravity(const glm::vec3& gravity) {
    if (std::isfinite(gravity.x) && std::isfinite(gravity.y) && std::isfinite(gravity.z)) gGravity = gravity;
}

void Physics3D::ResetSettings() { gGravity = kDefaultGravity; }

}  // namespace engine
