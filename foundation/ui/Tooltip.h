#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

// The save-video tooltip: placed at a screen position and narrowed to the room between the safe
// area's edge and that position; a tap on its background hides it for good.
class Tooltip : public engine::Component {
public:
    engine::Ref<engine::ui::RectTransform> tooltipAnchorPoint;
    engine::Ref<engine::ui::RectTransform> tooltipRectangle;
    int tooltipDefaultWidth = 0;
    int tooltipMinMargin = 0;

    // `position` in screen pixels (the root canvas's world units).
    void ShowTooltipAtPosition(glm::vec2 position);
    // Hides the tooltip and remembers that it was shown.
    void OnTapBackground();
};
