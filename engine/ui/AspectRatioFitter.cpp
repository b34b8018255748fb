/*
 * Resizes an element to a width-to-height ratio, either deriving one side from the other or
 * fitting the whole element to its parent. Nothing happens in mode None or for a ratio of 0 or
 * less, which also keeps the divisions valid.
 */
#include "engine/ui/AspectRatioFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

void AspectRatioFitter::Apply() {
    if (aspectMode_ == AspectMode::None || aspectRatio_ <= 0.0f) return;
    RectTransform& rect = RectTransform::Of(gameObject());
    const glm::vec2 size = rect.rect().size();
    switch (aspectMode_) {
        case AspectMode::WidthControlsHeight:
            rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.x / aspectRatio_);
            break;
        case AspectMode::HeightControlsWidth:
            rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.y * aspectRatio_);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const glm::vec2 parent = rect.parentRectSize();
            glm::vec2 wanted{parent.y * aspectRatio_, parent.y};
            const bool widthBound = parent.x < wanted.x;
            // Starts from the parent's full height and switches to its full width if needed. For a
            // 200x100 parent and ratio 1, fitting keeps 100x100 and enveloping takes 200x200.
            if (widthBound == (aspectMode_ == AspectMode::FitInParent)) wanted = {parent.x, parent.x / aspectRatio_};
            rect.SetAnchorMin(glm::vec2(0.0f));
            rect.SetAnchorMax(glm::vec2(1.0f));
            rect.SetAnchoredPosition(glm::vec2(0.0f));
            // With the anchors stretched over the parent, the size delta is the difference from
            // the parent's size: -100, 0 when fitting above.
            rect.SetSizeDelta(wanted - parent);
            break;
        }
        case AspectMode::None: break;
    }
}

}  // namespace engine::ui
