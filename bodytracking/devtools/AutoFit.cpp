/*
 * Refits a UI rectangle to its parent each late frame by measuring its rotated bounds, choosing
 * one factor for the fit mode and multiplying both offsets by it. Nothing is cached, so a changed
 * rotation, parent size or mode is picked up on the next call.
 */
#include "bodytracking/devtools/AutoFit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Lumo {

void AutoFit::OnLateFrame() { Fit(); }

float AutoFit::Fit() {
    auto& rect = engine::ui::RectTransform::Of(gameObject());
    const engine::ui::Rect own = rect.rect();
    if (own.width == 0 || own.height == 0) return 1.0f;
    engine::Transform* parent = transform().parent();
    if (!parent) return 1.0f;
    const engine::ui::Rect area = engine::ui::RectTransform::Of(parent->gameObject()).rect();
    const glm::vec2 centre{own.x + own.width / 2, own.y + own.height / 2};
    const glm::quat rotation = transform().localRotation();
    // Two adjacent corners are enough: measured from the centre, the other two are their
    // negatives, so the absolute values cover all four.
    const glm::vec3 a = rotation * glm::vec3(glm::vec2{own.x, own.y} - centre, 0.0f);
    const glm::vec3 b = rotation * glm::vec3(glm::vec2{own.x + own.width, own.y} - centre, 0.0f);
    const float boundsWidth = 2 * std::max(std::abs(a.x), std::abs(b.x));
    const float boundsHeight = 2 * std::max(std::abs(a.y), std::abs(b.y));
    // A rotation out of the plane can flatten the bounds to zero even when the rectangle has a
    // size, and both are divisors below.
    if (boundsWidth <= 0 || boundsHeight <= 0) return 1.0f;
    float k = area.width / boundsWidth;
    switch (_fitMode) {
        case FitMode::FitWidth: break;
        case FitMode::FitHeight: k = area.height / boundsHeight; break;
        case FitMode::Expand:
            // With a 100x100 area and 50x25 bounds, k starts at 2, giving height 50, so it rises
            // to 4; Shrink would keep 2.
            if (boundsHeight * k < area.height) k = area.height / boundsHeight;
            break;
        case FitMode::Shrink:
            if (boundsHeight * k > area.height) k = area.height / boundsHeight;
            break;
    }
    if (k == 1.0f) return k;
    rect.SetOffsetMin(rect.offsetMin() * k);
    rect.SetOffsetMax(rect.offsetMax() * k);
    return k;
}

}  // namespace Lumo
