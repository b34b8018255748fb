/*
 * Builds one circle in the body's frame, or returns an error text that refuses the collider.
 */
#include "engine/physics2d/CircleCollider2D.h"

#include "engine/physics2d/ConvexPieces.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    MarkShapeDirty();
}

std::string CircleCollider2D::BuildShapes(const Frame& frame, std::vector<Shape>& out) const {
    const glm::vec2 centre = frame.Apply(offset());
    if (!std::isfinite(radius_) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return "its radius is not finite";
    // A circle can't stretch into an ellipse, so the larger absolute scale wins: 0.5 at scale (2,
    // -3) gives 1.5.
    const float radius = radius_ * std::max(std::abs(frame.scale.x), std::abs(frame.scale.y));
    if (radius < MinimumFeatureSize()) return "its radius is zero";
    out.push_back({Shape::Kind::Circle, {centre}, radius});
    return "";
}

}  // namespace engine
