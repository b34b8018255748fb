/*
 * Builds a Bullet box from size times scale, or returns null with the reason in `error`.
 */
#include "engine/physics3d/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace engine {
namespace {
constexpr float kMinimumSize = 1e-3f;
}

void BoxCollider::SetSize(const glm::vec3& size) {
    size_ = size;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const glm::vec3& scale, std::string& error) const {
    // A mirrored scale still gives a positive half size: 2 * -1.5 becomes 1.5.
    const glm::vec3 half = glm::abs(size_ * scale) * 0.5f;
    // Comes first because NaN compares false and would pass the minimum check below.
    if (!std::isfinite(half.x) || !std::isfinite(half.y) || !std::isfinite(half.z)) {
        error = "its size is not finite";
        return nullptr;
    }
    if (half.x * 2.0f < kMinimumSize || half.y * 2.0f < kMinimumSize || half.z * 2.0f < kMinimumSize) {
        error = "its size is zero";
        return nullptr;
    }
    return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
}

}  // namespace engine
