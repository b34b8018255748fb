/*
 * Resizes the element along each constrained axis to the min or preferred size that LayoutUtility
 * reports, handling horizontal before vertical.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ContentSizeFitter::Apply() {
    RectTransform& rect = RectTransform::Of(gameObject());
    const FitMode modes[2] = {horizontalFit_, verticalFit_};
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == FitMode::Unconstrained) continue;
        const float size = modes[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                           : LayoutUtility::GetPreferredSize(rect, axis);
        // Writing only on a difference leaves the rectangle untouched once it already fits.
        if (rect.rect().size()[axis] != size) rect.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
    }
}

}  // namespace engine::ui
