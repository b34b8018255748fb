#pragma once

#include "engine/physics2d/Collider2D.h"

namespace engine {

// An open line strip in the object's local space, solid from both sides.
class EdgeCollider2D : public Collider2D {
public:
    const std::vector<glm::vec2>& points() const { return points_; }
    // At least two points; consecutive points must differ.
    void SetPoints(std::vector<glm::vec2> points);

protected:
    std::string BuildShapes(const Frame& frame, std::vector<Shape>& out) const override;

private:
    std::vector<glm::vec2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace engine
