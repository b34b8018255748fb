#pragma once

#include "engine/anim/AnimatorStateInfo.h"

namespace engine {

class Animator;

// A hook attached to one state of one animator. Called on the main thread inside the
// animator's update (or inside Play): enter when the state starts, update every frame the state
// plays (after its events), exit when it is left. It may change parameters, call Play, or
// destroy the animator's object.
class AnimatorStateBehaviour {
public:
    virtual ~AnimatorStateBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) { (void)animator, (void)state; }
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) { (void)animator, (void)state; }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state) { (void)animator, (void)state; }
};

}  // namespace engine
