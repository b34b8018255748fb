/*
 * Stores an outline and, when shapes are built, hands its transformed points to the convex
 * splitter.
 */
#include "engine/physics2d/PolygonCollider2D.h"

#include "engine/physics2d/ConvexPieces.h"

namespace engine {

void PolygonCollider2D::SetPoints(std::vector<glm::vec2> points) {
    points_ = std::move(points);
    MarkShapeDirty();
}

std::string PolygonCollider2D::BuildShapes(const Frame& frame, std::vector<Shape>& out) const {
    std::vector<glm::vec2> points;
    points.reserve(points_.size());
    // The offset is added before the frame applies, so it turns and scales with the points.
    for (const glm::vec2& p : points_) points.push_back(frame.Apply(p + offset()));
    return AppendConvexPieces(std::move(points), out);
}

}  // namespace engine
