/*
 * Recomputes the scale at start and on each frame, from the parent's rect and the object's own
 * unscaled size.
 */
#include "foundation/ui/ScaleToFitParent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

float ScaleToFitParent::FitScale(float width, float height, float parentWidth, float parentHeight) {
    if (width <= 0.0f || height <= 0.0f || parentWidth <= 0.0f || parentHeight <= 0.0f) return 1.0f;
    // The tighter axis wins: 1280 x 720 in 2560 x 1080 gives min(2, 1.5) = 1.5.
    return std::min(parentWidth / width, parentHeight / height);
}

void ScaleToFitParent::Fit() {
    engine::GameObject* parent = gameObject().parent();
    if (!parent) return;
    const engine::ui::Rect outer = engine::ui::RectTransform::Of(*parent).rect();
    const glm::vec2 size = engine::ui::RectTransform::Of(gameObject()).sizeDelta();
    const float scale = FitScale(size.x, size.y, outer.width, outer.height);
    const glm::vec3 current = transform().localScale();
    // Writes only when x or y differs; z then becomes 1.
    if (current.x != scale || current.y != scale) transform().SetLocalScale({scale, scale, 1.0f});
}
