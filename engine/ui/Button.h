#pragma once

#include "engine/reactive/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

// A selectable that raises `onClick` when clicked with the pointer or submitted from the keys,
// only while active, enabled and interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    // Handlers run on the main thread inside the event system's frame hook (or inside Press).
    Event<> onClick;

    // Clicks as the pointer or the submit key would: nothing unless active and interactable.
    void Press();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit() override;
};

}  // namespace engine::ui
