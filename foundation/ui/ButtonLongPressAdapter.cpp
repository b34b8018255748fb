/*
 * Uses a delayed call as the press timer, with `held` telling the release whether it has fired.
 */
#include "foundation/ui/ButtonLongPressAdapter.h"

void ButtonLongPressAdapter::OnCreated() { RegisterInvokable(kLongPress, [this] { OnLongPress(); }); }

void ButtonLongPressAdapter::OnPointerDown(engine::ui::PointerEventData&) {
    // Reset on each press, or one long press would swallow the taps after it.
    held = false;
    Invoke(kLongPress, holdTime);
}

void ButtonLongPressAdapter::OnPointerUp(engine::ui::PointerEventData&) {
    CancelInvoke(kLongPress);
    if (!held) onClick.Invoke();
}

void ButtonLongPressAdapter::OnPointerExit(engine::ui::PointerEventData&) { CancelInvoke(kLongPress); }

void ButtonLongPressAdapter::OnLongPress() {
    held = true;
    onLongPress.Invoke();
}
