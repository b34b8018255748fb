#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

// A line strip through `positions` (world space, or the object's local space when
// `useWorldSpace` is false), drawn as a ribbon in the x-y plane whose width and colour go from
// the start values at the first point to the end values at the last, by length along the line.
// Two points make a single line; `loop` joins the last point to the first.
class LineRenderer : public Renderer {
public:
    std::vector<glm::vec3> positions;
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();

    void SetPositions(std::vector<glm::vec3> points) { positions = std::move(points); }
    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPosition(int index, const glm::vec3& point);
    // Both widths at once.
    void SetWidth(float width) { startWidth = endWidth = width; }

    void Draw(DrawBatch& batch, const Camera& camera) override;
};

}  // namespace engine
