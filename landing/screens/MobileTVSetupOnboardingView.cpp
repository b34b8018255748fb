/*
 * Switches the two buttons by entry point and starts the fade; neither step depends on the other,
 * so SetViewConfig may be called before the view has started.
 */
#include "landing/screens/MobileTVSetupOnboardingView.h"

#include "engine/anim/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace Fizzmoor::Common {

void MobileTVSetupOnboardingView::SetViewConfig(EntryPoint entryPoint) {
    // A value outside both cases leaves both buttons as they were.
    switch (entryPoint) {
        case EntryPoint::Settings:
            if (confirmButton) confirmButton->SetActive(false);
            if (closeButton) closeButton->SetActive(true);
            break;
        case EntryPoint::TapTile:
            if (confirmButton) confirmButton->SetActive(true);
            if (closeButton) closeButton->SetActive(false);
            break;
    }
}

void MobileTVSetupOnboardingView::OnStarted() {
    View::OnStarted();
    engine::ui::CanvasGroup* group = canvasGroup();
    if (!group) return;
    group->SetAlpha(0.0f);
    // The tween's callbacks hold a Ref, which tests false once the group is gone, so a late step
    // does nothing.
    engine::Ref<engine::ui::CanvasGroup> target(group);
    fade_ = engine::Tweens::Fade(
        &gameObject(), [target] { return target ? target->alpha() : 0.0f; },
        [target](float alpha) {
            if (target) target->SetAlpha(alpha);
        },
        1.0f, kFadeSeconds);
}

}  // namespace Fizzmoor::Common
