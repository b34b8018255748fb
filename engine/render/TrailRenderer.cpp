/*
 * Records where the object has been and draws the path as a strip that changes width and colour
 * with age. OnLateFrame maintains the timed points; Draw copies them, adds the current position as
 * the head and computes each point's look.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawBatch.h"
#include "engine/time/Time.h"

#include <vector>

namespace engine {

void TrailRenderer::OnLateFrame() {
    // Points are stored oldest first, so removal can stop at the first one still young enough.
    const double now = Time::time();
    while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
    if (!emitting) return;
    const glm::vec3 here = transform().position();
    if (points_.empty() || glm::length(here - points_.back().position) >= minVertexDistance) {
        points_.push_back({here, now});
    }
}

void TrailRenderer::Draw(DrawBatch& batch, const Camera&) {
    std::vector<glm::vec3> points;
    std::vector<double> times;
    for (const Point& point : points_) {
        points.push_back(point.position);
        times.push_back(point.time);
    }
    // The head follows the object between recorded points.
    const glm::vec3 here = transform().position();
    // This head goes into the local copies and not into points_, so drawing does not alter the
    // recorded trail.
    if (emitting && (points.empty() || points.back() != here)) {
        points.push_back(here);
        times.push_back(Time::time());
    }
    if (points.size() < 2) return;
    const double now = Time::time();
    std::vector<float> widths(points.size());
    std::vector<Color> colors(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // 0 at the object, 1 at the end of the trail's life.
        float age = time > 0.0f ? static_cast<float>((now - times[i]) / time) : 1.0f;
        // With time at 5, a point 2 seconds old has age 0.4, so a width going from 0.1 to 0 is
        // 0.06 there.
        age = glm::clamp(age, 0.0f, 1.0f);
        widths[i] = startWidth + (endWidth - startWidth) * age;
        colors[i] = Lerp(startColor, endColor, age);
    }
    batch.AddStrip(points, widths, colors, false);
}

}  // namespace engine
