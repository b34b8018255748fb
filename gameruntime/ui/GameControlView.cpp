/*
 * Creation hides the overlay and builds one paused fade, which the toggle later plays forward to
 * show and backward to hide. The toggle runs as a coroutine: it waits for the fade to end, then
 * either books the auto-hide or deactivates the overlay. The auto-hide re-enters the same toggle
 * by name, with mIsShowingOverlay picking the direction. Stop taps go to the model and leave the
 * overlay as it is.
 */
#include "gameruntime/ui/GameControlView.h"

#include "engine/anim/Tweens.h"
#include "engine/base/Cancellation.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystem.h"

GameControlView::GameControlView() {
    RegisterInvokable(kToggleOverlayInvoke, [this] { ToggleOverlay(); });
}

bool GameControlView::OnBackPressed() {
    return false;
}

void GameControlView::OnCreated() {
    View::OnCreated();
    engine::ui::CanvasGroup* group = overlay.get();
    if (!group) return;
    group->gameObject().SetActive(false);
    group->SetAlpha(0.0f);
    // The fade's callbacks hold this reference and test it at each use, since the overlay may be
    // destroyed while the tween still exists.
    engine::Ref<engine::ui::CanvasGroup> target = group;
    auto fade = engine::Tweens::Fade(
        &group->gameObject(), [target] { return target ? target->alpha() : 0.0f; },
        [target](float value) {
            if (target) target->SetAlpha(value);
        },
        1.0f, overlayFadeDuration);
    // The tween has to outlive its first completion, because hiding plays the same one backward.
    fade->SetAutoKill(false);
    fade->Pause();
    overlayFadeIn = fade;
}

void GameControlView::OnStarted() {
    View::OnStarted();
    if (auto* scaler = GetComponent<engine::ui::CanvasScaler>()) {
        glm::vec2 screen = engine::ui::UiSystem::screenSize();
        // A 1024x768 screen gives 1.33 and so 0, while 2400x1080 gives 2.22 and so 1. A height of
        // 0 counts as aspect 0 instead of dividing by zero.
        float aspect = screen.y > 0.0f ? screen.x / screen.y : 0.0f;
        scaler->SetMatchWidthOrHeight(aspect < kWideAspect ? 0.0f : 1.0f);
    }
}

void GameControlView::ToggleOverlay() {
    ToggleOverlayAsync().Forget("GameControlView.ToggleOverlay");
}

engine::Task<void> GameControlView::ToggleOverlayAsync() {
    CancelInvoke();
    engine::ui::CanvasGroup* group = overlay.get();
    if (!group || !overlayFadeIn) co_return;
    engine::TweenPtr fade = overlayFadeIn;
    // The view can be destroyed while the coroutine waits, so this reference is tested after each
    // wait before any member is touched.
    engine::Ref<GameControlView> self = this;
    try {
        if (!mIsShowingOverlay) {
            group->gameObject().SetActive(true);
            fade->PlayForward();
            co_await fade->AsyncWaitForCompletion();
            if (!self) co_return;
            mIsShowingOverlay = true;
            Invoke(kToggleOverlayInvoke, overlayAutoHideInterval);
        } else {
            // Cleared as the fade-out begins, whereas showing is set once the fade-in has ended.
            mIsShowingOverlay = false;
            fade->PlayBackwards();
            co_await fade->AsyncWaitForRewind();
            if (!self) co_return;
            if (engine::ui::CanvasGroup* live = overlay.get()) live->gameObject().SetActive(false);
        }
    } catch (const engine::OperationCanceledException&) {
        // The fade was killed with the view.
    }
}

void GameControlView::OnTapStopButton() {
    // Without a model the tap is dropped.
    if (pModel) pModel->onTapStopButton.Publish(EmptyMessage{});
}

engine::Prefab GameControlView::DefaultTemplate() {
    return engine::Prefab{"GameControlView", [](engine::GameObject& root) {
                              root.AddComponent<engine::ui::Canvas>();
                              root.AddComponent<engine::ui::CanvasGroup>();
                              root.AddComponent<engine::ui::CanvasScaler>();
                              engine::GameObject& overlay = engine::GameObject::Create("Overlay", &root);
                              auto& view = root.AddComponent<GameControlView>();
                              view.overlay = &overlay.AddComponent<engine::ui::CanvasGroup>();
                          }};
}
