#pragma once

#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class RectTransform;

// A position 0..1 with a handle `size` (0..1 of the track) long: the handle's anchors span
// [value × (1 − size), that + size] along the axis of the direction. Pressing or dragging in the
// handle's parent area centres the handle on the pointer; the arrow keys of its axis step by a
// tenth (or by one step when `numberOfSteps` is above 1, which also snaps the value).
class Scrollbar : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Raised with the new value when it changes, on the main thread.
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float size() const { return size_; }
    void SetSize(float value);
    int numberOfSteps() const { return numberOfSteps_; }
    void SetNumberOfSteps(int steps);
    Direction direction() const { return direction_; }
    void SetDirection(Direction value);
    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnMove(MoveDirection direction) override;

private:
    int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
    float Snap(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);

    float value_ = 0.0f;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> handleRect_;
};

}  // namespace engine::ui
