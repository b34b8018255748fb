#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace Fizzmoor::Common {

// A rectangular 2D hit area in its object's local space (size and offset), tested against points
// in world space (screen pixels on an overlay canvas). Only an active and enabled area is hit.
// Main thread.
class GalleryHitArea : public engine::Component {
public:
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 offset{0.0f, 0.0f};

    // Whether the world point lies inside the rectangle, the object's scale and rotation applied.
    bool OverlapPoint(glm::vec2 worldPoint) const;
};

}  // namespace Fizzmoor::Common
