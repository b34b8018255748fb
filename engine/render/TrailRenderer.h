#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

#include <glm/glm.hpp>

#include <deque>

namespace engine {

// A ribbon following its object: after every frame's late update it records the object's world
// position (when it moved at least `minVertexDistance` from the last recorded point) and drops
// points older than `time` seconds of scaled game time. Width and colour go from the start values
// at the object to the end values at the oldest point.
class TrailRenderer : public Renderer {
public:
    float time = 5.0f;
    float minVertexDistance = 0.1f;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    // While false no new points are recorded; old ones still age out.
    bool emitting = true;

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }

    void OnLateFrame() override;
    void Draw(DrawBatch& batch, const Camera& camera) override;

private:
    struct Point {
        glm::vec3 position;
        double time;
    };
    std::deque<Point> points_;  // oldest first
};

}  // namespace engine
