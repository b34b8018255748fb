#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine::ui {

enum class MoveDirection { Left, Up, Right, Down, None };

// Event receivers: a component that derives from one of these gets that event when its object
// (or, for pointer events, a child without its own receiver) is the target. Called on the main
// thread from EventSystem's per-frame hook; a receiver may change selection, activity and the
// tree, and may destroy objects (the event system holds weak handles).
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
// A press and release on the same object.
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Return, keypad Enter or joystick button 0 (the remote's OK) on the selected object.
class ISubmitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSubmit() = 0;
};
// Escape on the selected object.
class ICancelHandler : public virtual IEventSystemHandler {
public:
    virtual void OnCancel() = 0;
};
// An arrow key on the selected object: navigation.
class IMoveHandler : public virtual IEventSystemHandler {
public:
    virtual void OnMove(MoveDirection direction) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect() = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect() = 0;
};

}  // namespace engine::ui
