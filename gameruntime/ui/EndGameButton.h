#pragma once

#include "engine/anim/Tween.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"

namespace Fizzmoor::Common {

// A stop button that fades in when tapped and hides itself again autoHideInterval seconds after
// its fade-in has finished. Its fade is the tween with the id "fadeButton" on its own object.
// Main thread.
class EndGameButton : public engine::Component {
public:
    static constexpr const char* kFadeId = "fadeButton";
    static constexpr const char* kAutoHide = "AutoHide";

    // Declared with the button; nothing reads it.
    float duration = 0.35f;
    float autoHideInterval = 5.0f;
    bool isShowing = false;
    engine::TweenPtr tween;

    EndGameButton();

    void ToggleVisibility();
    // What the timed hide calls by name; the same as ToggleVisibility.
    void AutoHide() { ToggleVisibility(); }

    void OnStarted() override;

private:
    engine::Task<void> ShowThenScheduleHide(engine::TweenPtr fade);
};

}  // namespace Fizzmoor::Common
