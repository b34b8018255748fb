#pragma once

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

namespace Fizzmoor::VadoZedo {

// The raccoon shown where a throw comes from: its throw animation's named event
// "AnimationDidComplete" raises animationDidComplete. Main thread.
class RaccoonBehaviour : public engine::Component, public engine::AnimationEventReceiver {
public:
    static constexpr const char* kAnimationDidComplete = "AnimationDidComplete";

    engine::Event<> animationDidComplete;

    RaccoonBehaviour();
    void AnimationDidComplete() { animationDidComplete.Invoke(); }
};

}  // namespace Fizzmoor::VadoZedo
