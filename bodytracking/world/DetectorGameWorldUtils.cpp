/*
 * Turns frame pixels into world positions by taking them as fractions of the frame size and
 * scaling these to the rectangle. The mapping functions divide without checking, so callers test
 * the size with IsUsableFrameSize first.
 */
#include "bodytracking/world/DetectorGameWorldUtils.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace Lumo {

bool DetectorGameWorldUtils::IsUsableFrameSize(glm::vec2 frameSize) {
    return std::isfinite(frameSize.x) && std::isfinite(frameSize.y) && frameSize.x > 0 && frameSize.y > 0;
}

glm::vec3 DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace(const engine::ui::RectTransform& rect, glm::vec2 pos,
                                                             glm::vec2 frameSize) {
    const engine::ui::Rect local = rect.rect();
    const glm::vec3 origin = rect.transform().position();
    // The frame centre lands on the rectangle's position. For a 16 x 9 rectangle at (0, 0) and a
    // 256 x 144 frame, pixel (192, 36) gives x = 0.25 * 16 = 4 and y = 0.25 * 9 = 2.25.
    return {(pos.x / frameSize.x - 0.5f) * local.width + origin.x, origin.y - (pos.y / frameSize.y - 0.5f) * local.height,
            origin.z};
}

glm::vec3 DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace3d(const engine::ui::RectTransform& rect, glm::vec3 pos,
                                                               glm::vec2 frameSize, float zOffset) {
    glm::vec3 world = VideoFrameSpaceToWorldSpace(rect, {pos.x, pos.y}, frameSize);
    world.z += pos.z / frameSize.y * rect.rect().height + zOffset;
    return world;
}

}  // namespace Lumo
