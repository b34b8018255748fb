#pragma once

#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Fizzmoor::Common {

// Process-frame pixels (x right, y down, frame size W x H) to the world space of a picture's
// rectangle transform R: rectangle width w and height h, local scale (sx, sy), world position.
class CoordinateConverter {
public:
    // w * width * sx / W.
    static float XScaleToWorldSpaceScale(const engine::ui::RectTransform& rect, float width, glm::vec2 frameSize);
    // h * height * sy / H.
    static float YScaleToWorldSpaceScale(const engine::ui::RectTransform& rect, float height, glm::vec2 frameSize);
    // h * yPos / H: no scale, no offset.
    static float YPositionToWorldSpace(const engine::ui::RectTransform& rect, float yPos, glm::vec2 frameSize);
    // The frame's centre lands on R's world position, y flipped; z 0.
    static glm::vec3 RectSpaceToWorldSpace(const engine::ui::RectTransform& rect, glm::vec2 pos, glm::vec2 frameSize);
};

}  // namespace Fizzmoor::Common
