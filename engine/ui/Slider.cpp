/*
 * Keeps a number within a range and turns presses, drags and arrow moves into changes of it. Input
 * handlers compute a candidate value, which SetValue passes to Set; there it is clamped, stored,
 * drawn and announced, in that order. Range and rounding changes run the current value through Set
 * again, so they too can raise onValueChanged.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Slider::SetMinValue(float value) {
    minValue_ = value;
    Set(value_, true);
}
void Slider::SetMaxValue(float value) {
    maxValue_ = value;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool value) {
    wholeNumbers_ = value;
    Set(value_, true);
}
void Slider::SetDirection(Direction value) {
    direction_ = value;
    UpdateVisuals();
}

float Slider::Clamp(float value) const {
    // std::clamp needs its low bound no greater than its high one, so the ends are sorted first; a
    // range from 10 down to 0 works too.
    float clamped = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) clamped = std::round(clamped);
    return clamped;
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

// The value is stored and drawn before the event, so a listener reading value() sees the new
// number. The comparison uses the clamped value: setting 7 on a 0..5 slider already at 5 raises
// nothing.
void Slider::Set(float value, bool notify) {
    const float clamped = Clamp(value);
    const bool changed = clamped != value_;
    value_ = clamped;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (maxValue_ == minValue_) return 0.0f;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
    SetValue(minValue_ + std::clamp(value, 0.0f, 1.0f) * (maxValue_ - minValue_));
}

void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = rect;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

// Only the anchors along the slider's axis change; those across it keep their layout. With
// RightToLeft and n = 0.25 the fill spans 0.75 to 1 and the handle sits at 0.75.
void Slider::UpdateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect_.get()) {
        glm::vec2 low = fill->anchorMin();
        glm::vec2 high = fill->anchorMax();
        low[a] = reversed() ? 1.0f - n : 0.0f;
        high[a] = reversed() ? 1.0f : n;
        fill->SetAnchorMin(low);
        fill->SetAnchorMax(high);
    }
    if (RectTransform* handle = handleRect_.get()) {
        glm::vec2 low = handle->anchorMin();
        glm::vec2 high = handle->anchorMax();
        low[a] = high[a] = reversed() ? 1.0f - n : n;
        handle->SetAnchorMin(low);
        handle->SetAnchorMax(high);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* area = nullptr;
    if (RectTransform* handle = handleRect_.get()) area = handle->parentRect();
    if (!area) {
        if (RectTransform* fill = fillRect_.get()) area = fill->parentRect();
    }
    if (!area) area = &RectTransform::Of(gameObject());
    const glm::vec2 local = area->WorldToLocal({eventData.position.x, eventData.position.y, 0.0f});
    const Rect r = area->rect();
    const int a = axis();
    // An area with no length gives no fraction to divide by, so the value stays.
    if (r.size()[a] <= 0.0f) return;
    float n = std::clamp((local[a] - r.min()[a]) / r.size()[a], 0.0f, 1.0f);
    // Mirrors the flip in UpdateVisuals, so a press on the handle's anchor gives back the same
    // value.
    if (reversed()) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable()) return;
    eventData.useDragThreshold = false;
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable()) UpdateDrag(eventData);
}

void Slider::OnMove(MoveDirection move) {
    const bool horizontalMove = move == MoveDirection::Left || move == MoveDirection::Right;
    // None must be excluded by name: it isn't horizontal, so a vertical slider would otherwise
    // take it as a move along its axis.
    const bool alongAxis = (axis() == 0) == horizontalMove && move != MoveDirection::None;
    if (!alongAxis || !IsInteractable()) {
        Selectable::OnMove(move);
        return;
    }
    const float step = wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
    // On a reversed slider the arrows swap: with TopToBottom, Up lowers the value and Down raises
    // it.
    const bool increase = (move == MoveDirection::Right || move == MoveDirection::Up) != reversed();
    SetValue(value_ + (increase ? step : -step));
}

}  // namespace engine::ui
