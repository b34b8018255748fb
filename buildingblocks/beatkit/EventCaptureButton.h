#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "engine/ui/IEventSystemHandler.h"

namespace Rhythm {

// Reports a pointer's down, up and click on its object, the click with the press duration in
// seconds of fixed-step time, and a very long press: "CheckSuperLongPress" runs
// superLongPressDuration seconds (scaled) after each press and reports one when the button is
// pressed at that moment, so a release and a new press within that time also count. Events are
// raised on the main thread inside the event system's frame; handlers may subscribe and
// unsubscribe meanwhile.
class EventCaptureButton : public engine::Component,
                           public engine::ui::IPointerClickHandler,
                           public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler {
public:
    static constexpr const char* kCheckSuperLongPress = "CheckSuperLongPress";

    // Seconds.
    float superLongPressDuration = 3.0f;
    // The pointer event and the press duration (seconds).
    engine::Event<engine::ui::PointerEventData&, float> PointerClicked;
    engine::Event<engine::ui::PointerEventData&> PointerDown;
    engine::Event<engine::ui::PointerEventData&> PointerUp;
    engine::Event<> SuperLongPressed;
    // Fixed-step time of the last press.
    float lastDownTime = 0.0f;
    bool isBeingPressed = false;

    EventCaptureButton();

    void CheckSuperLongPress();

    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    void OnPointerClick(engine::ui::PointerEventData& eventData) override;
};

}  // namespace Rhythm
