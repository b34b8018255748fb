/*
 * Turns the box into convex pieces for the physics shapes. SetSize only stores the value and marks
 * the shape dirty; BuildShapes checks the size and returns a reason when it is unusable.
 */
#include "engine/physics2d/BoxCollider2D.h"

#include "engine/physics2d/ConvexPieces.h"

#include <cmath>

namespace engine {

void BoxCollider2D::SetSize(const glm::vec2& size) {
    size_ = size;
    MarkShapeDirty();
}

std::string BoxCollider2D::BuildShapes(const Frame& frame, std::vector<Shape>& out) const {
    // Checked first because NaN compares false with the minimum below and would pass.
    if (!std::isfinite(size_.x) || !std::isfinite(size_.y)) return "its size is not finite";
    // The absolute value lets a mirroring, negative scale through.
    const glm::vec2 scaled = glm::abs(size_ * frame.scale);
    if (scaled.x < MinimumFeatureSize() || scaled.y < MinimumFeatureSize()) return "its size is zero";
    const glm::vec2 half = size_ * 0.5f;
    const glm::vec2 centre = offset();
    return AppendConvexPieces({frame.Apply(centre + glm::vec2(-half.x, -half.y)), frame.Apply(centre + glm::vec2(half.x, -half.y)),
                               frame.Apply(centre + glm::vec2(half.x, half.y)), frame.Apply(centre + glm::vec2(-half.x, half.y))},
                              out);
}

}  // namespace engine
