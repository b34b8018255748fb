#pragma once

#include "engine/anim/Feedback.h"
#include "engine/anim/TweenPath.h"
#include "engine/core/Ref.h"

// A feedback step that drives a path tween-animation component, with the same modes as
// TweenAnimationFeedback.
class TweenPathFeedback : public engine::Feedback {
public:
    enum class Modes { Play = 0, PlayBackwards = 1, PlayForward = 2, Pause = 3, TogglePause = 4, Rewind = 5,
                       Restart = 6, Complete = 7, Kill = 8 };

    engine::Ref<engine::TweenPath> targetTweenPath;
    Modes Mode = Modes::Play;

protected:
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override;
};
