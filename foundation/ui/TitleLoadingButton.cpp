/*
 * Loading and disabled are independent states: loading swaps objects but leaves the button's
 * interactability alone. Each setter stores its flag first, so the getters hold even with no
 * widgets assigned.
 */
#include "foundation/ui/TitleLoadingButton.h"

void TitleLoadingButton::SetLoading(bool value) {
    _loading = value;
    LoadingIndicator* indicator = loadingIndicator.get();
    if (!indicator) return;
    indicator->gameObject().SetActive(value);
    if (engine::GameObject* label = content.get()) label->SetActive(!value);
}

void TitleLoadingButton::SetDisabled(bool value) {
    _disabled = value;
    if (engine::ui::CanvasGroup* group = canvasGroup.get()) group->SetAlpha(value ? 0.5f : 1.0f);
    if (engine::ui::Button* b = button.get()) b->SetInteractable(!value);
}
