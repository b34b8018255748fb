/*
 * Keeps a snapped value between 0 and 1 and mirrors it in the handle's anchors. Pointer and
 * arrow-key input are converted to a value and go through SetValue to Set, which snaps, stores,
 * redraws and then notifies. Direction is applied only when converting to or from the screen, so
 * the stored value is independent of it.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Scrollbar::Snap(float value) const {
    value = std::clamp(value, 0.0f, 1.0f);
    // Five steps mean four intervals, so 0.6 becomes round(2.4) / 4 = 0.5. A count of 0 or 1
    // leaves the value continuous.
    if (numberOfSteps_ > 1) {
        const float steps = static_cast<float>(numberOfSteps_ - 1);
        value = std::round(value * steps) / steps;
    }
    return value;
}

void Scrollbar::SetValue(float value) {
    Set(value, true);
}
void Scrollbar::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Scrollbar::Set(float value, bool notify) {
    const float snapped = Snap(value);
    // Compared after snapping, so a small drag that stays on the same step raises no event.
    const bool changed = snapped != value_;
    value_ = snapped;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float value) {
    size_ = std::clamp(value, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    numberOfSteps_ = std::max(steps, 0);
    // The old value may not lie on the new grid; snapping it again can change it and raise
    // onValueChanged.
    Set(value_, true);
}

void Scrollbar::SetDirection(Direction value) {
    direction_ = value;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect_.get();
    if (!handle) return;
    const int a = axis();
    const float shown = reversed() ? 1.0f - value_ : value_;
    glm::vec2 low = handle->anchorMin();
    glm::vec2 high = handle->anchorMax();
    // Value 0.5 with size 0.2 spans 0.4 to 0.6. The anchors of the other axis are kept.
    low[a] = shown * (1.0f - size_);
    high[a] = low[a] + size_;
    handle->SetAnchorMin(low);
    handle->SetAnchorMax(high);
}

void Scrollbar::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* handle = handleRect_.get();
    RectTransform* area = handle ? handle->parentRect() : nullptr;
    if (!area) return;
    const int a = axis();
    const Rect r = area->rect();
    const float room = r.size()[a] * (1.0f - size_);
    // A handle filling the track has nowhere to go, so the value stays and the division below is
    // avoided.
    if (room <= 0.0f) return;
    const glm::vec2 local = area->ScreenPointToLocal(eventData.position);
    // The handle's lower edge when centred on the pointer, as a share of the free room.
    float shown = (local[a] - r.min()[a] - r.size()[a] * size_ * 0.5f) / room;
    // On a 100-unit track starting at -50 with size 0.2, a pointer at 0 gives (50 - 10) / 80 =
    // 0.5. Pointers within half a handle of an end fall outside 0..1 and are clamped.
    shown = std::clamp(shown, 0.0f, 1.0f);
    SetValue(reversed() ? 1.0f - shown : shown);
}

void Scrollbar::OnPointerDown(PointerEventData& eventData) {
    // The base call comes first and also runs when not interactable, so selection and the pressed
    // flag are handled as for other selectables.
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable()) return;
    eventData.useDragThreshold = false;
    UpdateDrag(eventData);
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    if (IsInteractable()) UpdateDrag(eventData);
}

void Scrollbar::OnMove(MoveDirection move) {
    const bool horizontalMove = move == MoveDirection::Left || move == MoveDirection::Right;
    const bool alongAxis = (axis() == 0) == horizontalMove && move != MoveDirection::None;
    // Moves across the bar's axis fall through to navigation, so the keyboard can still leave the
    // scrollbar.
    if (!alongAxis || !IsInteractable()) {
        Selectable::OnMove(move);
        return;
    }
    const float step = numberOfSteps_ > 1 ? 1.0f / static_cast<float>(numberOfSteps_ - 1) : 0.1f;
    // The inequality flips the sense for reversed directions: Right lowers a RightToLeft bar and
    // Left raises it. Overshoot is clamped in Snap.
    const bool increase = (move == MoveDirection::Right || move == MoveDirection::Up) != reversed();
    SetValue(value_ + (increase ? step : -step));
}

}  // namespace engine::ui
