/*
 * Times presses on the fixed-step clock and keeps isBeingPressed current for the delayed
 * long-press check.
 */
#include "buildingblocks/beatkit/EventCaptureButton.h"

#include "engine/time/Time.h"

namespace Rhythm {

// Registers the name that OnPointerDown later passes to Invoke.
EventCaptureButton::EventCaptureButton() { RegisterInvokable(kCheckSuperLongPress, [this] { CheckSuperLongPress(); }); }

void EventCaptureButton::OnPointerDown(engine::ui::PointerEventData& eventData) {
    lastDownTime = static_cast<float>(engine::Time::fixedTime());
    isBeingPressed = true;
    PointerDown.Invoke(eventData);
    Invoke(kCheckSuperLongPress, superLongPressDuration);
}

void EventCaptureButton::CheckSuperLongPress() {
    if (isBeingPressed) SuperLongPressed.Invoke();
}

void EventCaptureButton::OnPointerUp(engine::ui::PointerEventData& eventData) {
    // Cleared before the event, so handlers already see the button as released.
    isBeingPressed = false;
    PointerUp.Invoke(eventData);
}

void EventCaptureButton::OnPointerClick(engine::ui::PointerEventData& eventData) {
    isBeingPressed = false;
    // lastDownTime survives the release, so a click raised after it still gets its duration.
    PointerClicked.Invoke(eventData, static_cast<float>(engine::Time::fixedTime()) - lastDownTime);
}

}  // namespace Rhythm
