/*
 * Clamps each new framing before storing it, and leaves what follows a change to the subclass's
 * OnValueSet.
 */
#include "bodytracking/frames/FrameViewportAdjustment.h"

#include <algorithm>

namespace Lumo {

void FrameViewportAdjustment::SetValue(glm::vec3 v) {
    value = ClampValue(v);
    OnValueSet();
}

void FrameViewportAdjustment::InitValue(glm::vec3 v) { value = ClampValue(v); }

void FrameViewportAdjustment::AdjustValue(glm::vec3 delta) {
    value = ClampValue(value + delta);
    OnValueSet();
}

glm::vec3 FrameViewportAdjustment::ClampValue(glm::vec3 v) {
    const float z = std::clamp(v.z, 1.0f, 4.0f);
    // Zoom is clamped first because it sets the room to pan: z = 1 gives a = 0, z = 2 gives 0.25,
    // z = 4 gives 0.375.
    const float a = 0.5f - 0.5f / z;
    return {std::clamp(v.x, -a, a), std::clamp(v.y, -a, a), z};
}

}  // namespace Lumo
