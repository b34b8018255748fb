/*
 * Copies a transform's world and local values into plain fields, which do not follow the transform
 * when it moves later.
 */
#pragma once

#include "engine/core/Transform.h"

#include <glm/glm.hpp>

namespace Rhythm {

// One snapshot of a transform.
struct TransformData {
    glm::vec3 position{0.0f};
    glm::vec3 eulerAngles{0.0f};
    glm::vec3 localPosition{0.0f};
    // One rather than zero, so an unloaded snapshot describes an unscaled object.
    glm::vec3 localScale{1.0f};
    glm::vec3 localEulerAngles{0.0f};

    void LoadFromTransform(const engine::Transform& transform) {
        position = transform.position();
        eulerAngles = transform.eulerAngles();
        localPosition = transform.localPosition();
        localScale = transform.localScale();
        localEulerAngles = transform.localEulerAngles();
    }
};

}  // namespace Rhythm
