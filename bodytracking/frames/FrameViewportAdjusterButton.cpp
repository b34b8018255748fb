/*
 * Routes clicks on a control to a replaceable action: the subscription made at creation stays in
 * place while SetAction swaps what it runs, and Invoke takes the same click path.
 */
#include "bodytracking/frames/FrameViewportAdjusterButton.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Lumo {

void FrameViewportAdjusterButton::SetAction(const std::string& text, std::function<void()> action) {
    if (label) label->SetText(text);
    myAction = std::move(action);
    SetEnabled(myAction != nullptr);
}

void FrameViewportAdjusterButton::Invoke() {
    // Press clicks only an active, enabled and interactable control.
    if (button) button->Press();
}

void FrameViewportAdjusterButton::PerformAction() {
    if (myAction) myAction();
}

void FrameViewportAdjusterButton::OnCreated() {
    if (!button) return;
    clickHandle_ = button->onClick.Add([this] { PerformAction(); }, this);
    subscribed_ = button;
}

void FrameViewportAdjusterButton::OnDestroyed() {
    // The click handler captures this, so it has to leave the control before this component goes;
    // a null reference casts to null and skips the removal.
    if (auto* control = dynamic_cast<engine::ui::Button*>(subscribed_.get())) control->onClick.Remove(clickHandle_);
    subscribed_.reset();
}

}  // namespace Lumo
