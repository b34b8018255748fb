/*
 * Maps sizes and positions from frame pixels onto a picture's rectangle by taking them as
 * fractions of the frame, whose sides must be non-zero because they are divided by unchecked.
 */
#include "buildingblocks/followers/CoordinateConverter.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

float CoordinateConverter::XScaleToWorldSpaceScale(const engine::ui::RectTransform& rect, float width, glm::vec2 frameSize) {
    return rect.rect().width * width * rect.transform().localScale().x / frameSize.x;
}

float CoordinateConverter::YScaleToWorldSpaceScale(const engine::ui::RectTransform& rect, float height, glm::vec2 frameSize) {
    return rect.rect().height * height * rect.transform().localScale().y / frameSize.y;
}

float CoordinateConverter::YPositionToWorldSpace(const engine::ui::RectTransform& rect, float yPos, glm::vec2 frameSize) {
    return rect.rect().height * yPos / frameSize.y;
}

// On a 16 x 9 rectangle at the origin with scale 1 and a 1920 x 1080 frame, pixel (1440, 270)
// gives x = (0.75 - 0.5) * 16 = 4 and y = 0 - (0.25 - 0.5) * 9 = 2.25.
glm::vec3 CoordinateConverter::RectSpaceToWorldSpace(const engine::ui::RectTransform& rect, glm::vec2 pos, glm::vec2 frameSize) {
    const engine::ui::Rect r = rect.rect();
    const glm::vec3 scale = rect.transform().localScale();
    const glm::vec3 origin = rect.transform().position();
    const float x = (pos.x / frameSize.x - 0.5f) * r.width * scale.x + origin.x;
    const float y = origin.y - (pos.y / frameSize.y - 0.5f) * r.height * scale.y;
    return {x, y, 0.0f};
}

}  // namespace Fizzmoor::Common
