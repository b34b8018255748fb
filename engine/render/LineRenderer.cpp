/*
 * Turns a list of points into a ribbon for the draw batch: points are moved to world space if
 * needed, then each gets a width and colour by its distance along the line.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawBatch.h"

namespace engine {

// An index outside the current points is ignored; the list never grows here.
void LineRenderer::SetPosition(int index, const glm::vec3& point) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = point;
}

void LineRenderer::Draw(DrawBatch& batch, const Camera&) {
    if (positions.size() < 2) return;
    std::vector<glm::vec3> points = positions;
    if (!useWorldSpace) {
        const glm::mat4& world = transform().localToWorldMatrix();
        for (glm::vec3& p : points) p = glm::vec3(world * glm::vec4(p, 1.0f));
    }
    // Running length up to each point, measured after the transform so that the object's scale
    // counts. Points at x = 0, 1 and 4 give 0, 1, 4 and so t = 0, 0.25, 1; widths from 0.1 to 0.5
    // make the middle one 0.2.
    std::vector<float> along(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
    const float total = along.back();
    std::vector<float> widths(points.size());
    std::vector<Color> colors(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // When all points coincide the length is 0, so the index spreads the values instead of
        // dividing by zero.
        const float t = total > 0.0f ? along[i] / total : static_cast<float>(i) / static_cast<float>(points.size() - 1);
        widths[i] = startWidth + (endWidth - startWidth) * t;
        colors[i] = Lerp(startColor, endColor, t);
    }
    batch.AddStrip(points, widths, colors, loop);
}

}  // namespace engine
