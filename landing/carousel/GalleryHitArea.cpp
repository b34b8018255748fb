/*
 * Brings the world point into the object's own local space and compares it with an upright
 * rectangle there, so rotation and scale need no handling of their own.
 */
#include "landing/carousel/GalleryHitArea.h"

#include "engine/core/GameObject.h"

#include <cmath>

namespace Fizzmoor::Common {

bool GalleryHitArea::OverlapPoint(glm::vec2 worldPoint) const {
    if (!isActiveAndEnabled()) return false;
    const glm::vec3 local = transform().InverseTransformPoint({worldPoint.x, worldPoint.y, 0.0f});
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;  // a zero scale hits nothing
    // A negative size covers the same rectangle as its positive twin, and a point exactly on an
    // edge is a hit.
    const glm::vec2 half = glm::abs(size) * 0.5f;
    return std::abs(local.x - offset.x) <= half.x && std::abs(local.y - offset.y) <= half.y;
}

}  // namespace Fizzmoor::Common
