#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class ShapeKind { Rectangle, Circle, Polygon };

// A filled shape in its object's x-y plane, centred on the object: a rectangle of `size`, a
// circle of `radius` with `segments` sides, or a simple polygon through `points` (local units,
// either winding, non-self-intersecting; concave is fine).
class ShapeRenderer : public Renderer {
public:
    ShapeKind shape = ShapeKind::Rectangle;
    Color color = Color::White();
    glm::vec2 size{1.0f, 1.0f};
    float radius = 0.5f;
    int segments = 48;
    std::vector<glm::vec2> points;

    void Draw(DrawBatch& batch, const Camera& camera) override;

    // Triangle indices (three per triangle) filling a simple polygon; empty for fewer than three
    // points or a degenerate outline.
    static std::vector<uint32_t> Triangulate(const std::vector<glm::vec2>& polygon);
};

}  // namespace engine
