#pragma once

#include "engine/core/Component.h"

namespace engine {

class Camera;
class DrawBatch;

// Base of everything cameras draw. Within one camera, renderers are drawn by `sortingLayer`,
// then `sortingOrder` (lower first, so higher values cover lower ones), then farther before
// nearer along the camera's view, then in creation order. Only renderers of active objects that
// are enabled and whose object layer the camera's culling mask holds are drawn. Main thread.
class Renderer : public Component {
public:
    int sortingLayer = 0;
    int sortingOrder = 0;

    // Adds this renderer's triangles (world space) for `camera`. Called in the Render phase, and
    // by Camera::Render; must not add or destroy objects.
    virtual void Draw(DrawBatch& batch, const Camera& camera) = 0;
};

}  // namespace engine
