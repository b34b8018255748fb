#pragma once

#include "engine/core/Component.h"
#include "engine/ui/IEventSystemHandler.h"

// Tappable links in a text: a click on a `<link="address">` span opens the address with the
// operating system.
class OpenLink : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    void OnPointerClick(engine::ui::PointerEventData& eventData) override;
};
