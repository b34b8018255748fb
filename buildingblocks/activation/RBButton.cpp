#include "buildingblocks/activation/RBButton.h"

namespace Fizzmoor::Common {

void RBButton::ApplyGraphics(SelectionState state) {
    shown_ = state;
    if (graphics.empty()) return;
    const glm::vec4& color = state == SelectionState::Disabled ? disabledColor : normalColor;
    for (const auto& graphic : graphics) {
        if (graphic) graphic->SetColor(color);
    }
}

void RBButton::OnActivated() {
    Button::OnActivated();
    ApplyGraphics(currentSelectionState());
}

void RBButton::OnLateFrame() {
    // The standard transition runs in the base's late frame; the graphics follow a changed state.
    Button::OnLateFrame();
    const SelectionState state = currentSelectionState();
    if (!shown_ || *shown_ != state) ApplyGraphics(state);
}

}  // namespace Fizzmoor::Common
