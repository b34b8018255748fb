#pragma once

#include "engine/physics2d/Collider2D.h"

namespace engine {

// A circle of `radius` metres, scaled by the larger of the object's x and y scales.
class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    std::string BuildShapes(const Frame& frame, std::vector<Shape>& out) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
