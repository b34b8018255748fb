#pragma once

#include "engine/anim/Feedback.h"
#include "engine/anim/TweenAnimation.h"
#include "engine/core/Ref.h"

// A feedback step that drives a tween-animation component: play, play backwards, play forward,
// pause, toggle pause, rewind, restart, complete or kill its animation. Takes the kit's default time.
class TweenAnimationFeedback : public engine::Feedback {
public:
    enum class Modes { Play = 0, PlayBackwards = 1, PlayForward = 2, Pause = 3, TogglePause = 4, Rewind = 5,
                       Restart = 6, Complete = 7, Kill = 8 };

    engine::Ref<engine::TweenAnimation> targetTweenAnimation;
    Modes Mode = Modes::Play;

    // Calls the mode's control on `animation`; any other mode value does nothing.
    static void Drive(engine::TweenAnimation& animation, Modes mode);

protected:
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override;
};
