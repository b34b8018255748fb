/*
 * Sets the sign of x from the flag alone, so repeated calls never toggle it.
 */
#include "bodytracking/records/SceneObjectUtils.h"

#include <cmath>

namespace Lumo {

glm::vec3 SceneObjectUtils::LocalScaleForMirror(glm::vec3 scale, bool shouldMirror) {
    scale.x = shouldMirror ? -std::abs(scale.x) : std::abs(scale.x);
    return scale;
}

}  // namespace Lumo
