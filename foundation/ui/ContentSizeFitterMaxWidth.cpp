/*
 * Measures the preferred width every frame, so changed text is picked up without a notification.
 */
#include "foundation/ui/ContentSizeFitterMaxWidth.h"

#include "engine/core/GameObject.h"

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

using FitMode = engine::ui::ContentSizeFitter::FitMode;

void ContentSizeFitterMaxWidth::OnActivated() {
    fitter = GetComponent<engine::ui::ContentSizeFitter>();
    layout = GetComponent<engine::ui::LayoutElement>();
}

void ContentSizeFitterMaxWidth::OnFrame() {
    engine::ui::ContentSizeFitter* f = fitter.get();
    // The layout element only has to be present; none of its values are read here.
    if (!f || !layout) return;
    auto& rect = engine::ui::RectTransform::Of(gameObject());
    if (engine::ui::LayoutUtility::GetPreferredWidth(rect) > maxWidth) {
        // Released before the width is set, or the fitter would put the preferred width back.
        f->SetHorizontalFit(FitMode::Unconstrained);
        rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, maxWidth);
    } else {
        f->SetHorizontalFit(FitMode::PreferredSize);
    }
}
