/*
 * Turns a vertex list into a Bullet convex hull with the world scale baked into its points, and
 * refuses input without extent on all three axes.
 */
#include "engine/physics3d/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace engine {

void MeshCollider::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const glm::vec3& scale, std::string& error) const {
    if (vertices_.size() < 4) {
        error = "it has fewer than four vertices";
        return nullptr;
    }
    glm::vec3 low(INFINITY), high(-INFINITY);
    auto hull = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& vertex : vertices_) {
        const glm::vec3 p = vertex * scale;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            error = "a vertex is not finite";
            return nullptr;
        }
        low = glm::min(low, p);
        high = glm::max(high, p);
        // Passing false puts off the bounding box update, which recalcLocalAabb does once after
        // the loop.
        hull->addPoint(btVector3(p.x, p.y, p.z), false);
    }
    const glm::vec3 size = high - low;
    // Measured after scaling: a 1 m cube scaled by 0.0005 on one axis falls below the limit.
    if (size.x < 1e-3f || size.y < 1e-3f || size.z < 1e-3f) {
        error = "its size is zero";
        return nullptr;
    }
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

}  // namespace engine
