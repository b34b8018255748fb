/*
 * Moves the anchor, then narrows the rectangle if the room beside it is too small. Dismissal goes
 * through the background tap, which also stores the shown flag in the preferences.
 */
#include "foundation/ui/Tooltip.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiSystem.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/ui/ScreenOrientationUtil.h"

void Tooltip::ShowTooltipAtPosition(glm::vec2 position) {
    if (engine::ui::RectTransform* anchor = tooltipAnchorPoint.get()) {
        // Keeps the anchor's depth and replaces only x and y.
        anchor->transform().SetPosition({position.x, position.y, anchor->transform().position().z});
    }
    const engine::ui::Rect safe = engine::ui::UiSystem::safeArea();
    const float edge = ScreenOrientationUtil::orientation() == engine::ui::ScreenOrientation::LandscapeLeft ? safe.y : safe.x;
    const float w = position.x - edge - static_cast<float>(tooltipMinMargin);
    // With x = 300, an edge of 40 and a margin of 20, w is 240, which narrows a default width of
    // 320.
    if (w < static_cast<float>(tooltipDefaultWidth)) {
        if (engine::ui::RectTransform* rect = tooltipRectangle.get()) {
            rect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, w);
        }
    }
}

void Tooltip::OnTapBackground() {
    gameObject().SetActive(false);
    PlayerPrefsStore::SetHasShownSaveVideoTooltip(true);
}
