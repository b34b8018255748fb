#pragma once

#include "engine/anim/AnimatorStateBehaviour.h"

// Hook of an animator state: entering the state destroys the animator's object.
class DestroySelfOnEnter : public engine::AnimatorStateBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};
