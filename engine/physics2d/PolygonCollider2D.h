#pragma once

#include "engine/physics2d/Collider2D.h"

namespace engine {

// A simple polygon (convex or not, either winding) in the object's local space; split into convex
// pieces for the world.
class PolygonCollider2D : public Collider2D {
public:
    const std::vector<glm::vec2>& points() const { return points_; }
    void SetPoints(std::vector<glm::vec2> points);

protected:
    std::string BuildShapes(const Frame& frame, std::vector<Shape>& out) const override;

private:
    std::vector<glm::vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace engine
