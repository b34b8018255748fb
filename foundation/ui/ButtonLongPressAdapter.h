#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "engine/ui/IEventSystemHandler.h"

// Tells a tap from a long press: a press held `holdTime` seconds (scaled time) raises
// `onLongPress` and its release does not click; a shorter press raises `onClick` on release.
// Leaving the button cancels the long press but the release still clicks.
class ButtonLongPressAdapter : public engine::Component,
                               public engine::ui::IPointerDownHandler,
                               public engine::ui::IPointerUpHandler,
                               public engine::ui::IPointerExitHandler {
public:
    static constexpr const char* kLongPress = "OnLongPress";

    float holdTime = 1.0f;
    bool held = false;
    engine::Event<> onClick;
    engine::Event<> onLongPress;

    void OnLongPress();

    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    void OnPointerExit(engine::ui::PointerEventData& eventData) override;
    void OnCreated() override;
};
