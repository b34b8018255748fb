/*
 * Turns a strip of points into edges, checking the whole strip before adding the first, so a
 * refusal leaves the output untouched.
 */
#include "engine/physics2d/EdgeCollider2D.h"

#include "engine/physics2d/ConvexPieces.h"

#include <cmath>

namespace engine {

void EdgeCollider2D::SetPoints(std::vector<glm::vec2> points) {
    points_ = std::move(points);
    MarkShapeDirty();
}

std::string EdgeCollider2D::BuildShapes(const Frame& frame, std::vector<Shape>& out) const {
    if (points_.size() < 2) return "it has fewer than two points";
    std::vector<glm::vec2> points;
    for (const glm::vec2& p : points_) {
        // The offset is added before the frame applies, so it scales and turns too.
        const glm::vec2 q = frame.Apply(p + offset());
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return "a point is not finite";
        points.push_back(q);
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (glm::length(points[i + 1] - points[i]) < MinimumFeatureSize()) return "a segment has zero length";
    }
    // Three points give two edges; the ends stay unjoined.
    for (size_t i = 0; i + 1 < points.size(); ++i) out.push_back({Shape::Kind::Edge, {points[i], points[i + 1]}, 0.0f});
    return "";
}

}  // namespace engine
