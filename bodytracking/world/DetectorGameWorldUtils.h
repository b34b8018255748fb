#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine::ui {
class RectTransform;
}

namespace Lumo {

// Maps process-frame pixels (origin top-left, y down) onto the rectangle that shows the camera
// picture, in world space (y up). The rectangle is taken as unrotated and unscaled: its local
// size is its world size.
struct DetectorGameWorldUtils {
    static glm::vec3 VideoFrameSpaceToWorldSpace(const engine::ui::RectTransform& rect, glm::vec2 pos, glm::vec2 frameSize);
    // z in the same pixel units as y, scaled by the frame height, plus zOffset.
    static glm::vec3 VideoFrameSpaceToWorldSpace3d(const engine::ui::RectTransform& rect, glm::vec3 pos, glm::vec2 frameSize,
                                                   float zOffset);
    // False (with nothing mapped) for a frame size that is not positive and finite.
    static bool IsUsableFrameSize(glm::vec2 frameSize);
};

}  // namespace Lumo
