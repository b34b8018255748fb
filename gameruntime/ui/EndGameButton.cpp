/*
 * Start looks up the fade and then deactivates the object. From then on a toggle plays that one
 * tween forward or backward as isShowing decides, and the timed hide comes back through the same
 * toggle by its registered name.
 */
#include "gameruntime/ui/EndGameButton.h"

#include "engine/anim/Tweens.h"
#include "engine/base/Cancellation.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

EndGameButton::EndGameButton() {
    RegisterInvokable(kAutoHide, [this] { AutoHide(); });
}

void EndGameButton::OnStarted() {
    for (const engine::TweenPtr& candidate : engine::Tweens::TweensOfTarget(&gameObject())) {
        if (candidate->id() == kFadeId) {
            tween = candidate;
            break;
        }
    }
    gameObject().SetActive(false);
}

void EndGameButton::ToggleVisibility() {
    if (!tween) return;
    // The timed hide is itself a toggle, so one left pending after a hide by tap would show the
    // button again.
    CancelInvoke(kAutoHide);
    if (isShowing) {
        tween->PlayBackwards();
        isShowing = false;
    } else {
        ShowThenScheduleHide(tween).Forget("EndGameButton.ToggleVisibility");
    }
}

engine::Task<void> EndGameButton::ShowThenScheduleHide(engine::TweenPtr fade) {
    fade->PlayForward();
    try {
        co_await fade->AsyncWaitForCompletion();
    } catch (const engine::OperationCanceledException&) {
        co_return;  // the fade was killed
    }
    Invoke(kAutoHide, autoHideInterval);
    isShowing = true;
}

}  // namespace Fizzmoor::Common
