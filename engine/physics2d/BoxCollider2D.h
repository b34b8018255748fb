#pragma once

#include "engine/physics2d/Collider2D.h"

namespace engine {

// An axis-aligned box in the object's local space, `size` metres before scaling.
class BoxCollider2D : public Collider2D {
public:
    const glm::vec2& size() const { return size_; }
    void SetSize(const glm::vec2& size);

protected:
    std::string BuildShapes(const Frame& frame, std::vector<Shape>& out) const override;

private:
    glm::vec2 size_{1.0f};
};

}  // namespace engine
