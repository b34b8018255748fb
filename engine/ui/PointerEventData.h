#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace engine::ui {

// One pointer's state as the event system delivers it. Positions are screen pixels from the
// bottom-left corner, y up, as engine::Pointer reports them.
struct PointerEventData {
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};          // since the previous sample
    glm::vec2 pressPosition{0.0f};  // where the current press began
    bool pressed = false;           // held now
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    // A down handler may clear it so that a drag starts with the first move (sliders do).
    bool useDragThreshold = true;
    Ref<GameObject> pointerEnter;   // topmost object under the pointer
    Ref<GameObject> pointerPress;   // object that took the press (its down handler)
    Ref<GameObject> pointerDrag;    // object that takes the drag
    Ref<GameObject> rawPointerPress;
};

}  // namespace engine::ui
