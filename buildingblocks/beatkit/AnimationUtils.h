#pragma once

#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace Rhythm {

// Awaitable tween helpers: hint-message fades, a number counter on a text and a swipe-in. Main
// thread; the tweens advance in the frame loop, waits run on scaled game time.
class AnimationUtils {
public:
    static constexpr float defaultAnimationDuration = 0.5f;
    static constexpr float defaultFastAnimationDuration = 0.3f;

    // Activates the text and the background (either may be null) and fades both to alpha 1 over
    // aDuration (at once and without waiting when `instantly`), then waits that long.
    static engine::Task<> ShowHintMessage(engine::ui::Text* text, engine::ui::CanvasGroup* background, bool instantly,
                                          float aDuration = defaultAnimationDuration);
    // Fades both to alpha 0 the same way, waits, then deactivates their objects.
    static engine::Task<> HideHintMessage(engine::ui::Text* text, engine::ui::CanvasGroup* background, bool instantly,
                                          float aDuration = defaultAnimationDuration);
    // Counts from initialValue to finalValue over `duration`, showing convertor(value) on the text
    // at every step; completes with the count.
    static engine::Task<> DOTextInt(engine::ui::Text& text, int initialValue, int finalValue, float duration,
                                    std::function<std::string(int)> convertor);
    // Rewinds the running tweens of the object's transform, puts its local scale x at 0 and tweens
    // it to 1 over 0.5 s; completes with that tween.
    static engine::Task<> SwipeAnimation(engine::GameObject& obj);
};

}  // namespace Rhythm
