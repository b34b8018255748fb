/*
 * Builds a Bullet sphere from the stored radius and the object's scale, refusing unusable sizes
 * with a reason; a new radius only marks the shape for rebuilding.
 */
#include "engine/physics3d/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const glm::vec3& scale, std::string& error) const {
    // The absolute values keep mirrored objects usable: radius 0.5 at scale (1, -3, 2) gives 1.5.
    const float radius = radius_ * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    // Comes first because NaN would pass the comparison below.
    if (!std::isfinite(radius)) {
        error = "its radius is not finite";
        return nullptr;
    }
    if (radius < 1e-3f) {
        error = "its radius is zero";
        return nullptr;
    }
    return std::make_unique<btSphereShape>(radius);
}

}  // namespace engine
