/*
 * Turns a mode into one control call on the target animation; playing without a target does
 * nothing.
 */
#include "foundation/feedback/TweenAnimationFeedback.h"

// Static so that TweenPathFeedback can share the mapping. There is no default case, so a value
// outside the enum, such as 42, leaves the animation untouched.
void TweenAnimationFeedback::Drive(engine::TweenAnimation& animation, Modes mode) {
    switch (mode) {
        case Modes::Play: animation.Play(); break;
        case Modes::PlayBackwards: animation.PlayBackwards(); break;
        case Modes::PlayForward: animation.PlayForward(); break;
        case Modes::Pause: animation.Pause(); break;
        case Modes::TogglePause: animation.TogglePause(); break;
        case Modes::Rewind: animation.Rewind(); break;
        case Modes::Restart: animation.Restart(); break;
        case Modes::Complete: animation.Complete(); break;
        case Modes::Kill: animation.Kill(); break;
    }
}

void TweenAnimationFeedback::CustomPlayFeedback(const glm::vec3&, float) {
    if (engine::TweenAnimation* animation = targetTweenAnimation.get()) Drive(*animation, Mode);
}
