#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <functional>
#include <string>

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace Lumo {

// One of the five buttons of the viewport adjuster dialog: a clickable control with a label and
// the action of the current page.
class FrameViewportAdjusterButton : public engine::Component {
public:
    // Set in the template: the control and its text (either may be missing).
    engine::ui::Button* button = nullptr;
    engine::ui::Text* label = nullptr;
    std::function<void()> myAction;

    // Shows `text`, keeps `action` and enables this component exactly when there is an action.
    void SetAction(const std::string& text, std::function<void()> action);
    // Clicks the control, which does something only while it is active, enabled and interactable.
    void Invoke();
    // What a click runs: the action, when set.
    void PerformAction();

    void OnCreated() override;
    void OnDestroyed() override;

private:
    engine::Ref<engine::Component> subscribed_;
    engine::EventHandle clickHandle_ = 0;
};

}  // namespace Lumo
