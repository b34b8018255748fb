/*
 * Turns the integer of a StateChanged animation event into a lifecycle state and hands it, with
 * the animator, to the callback installed at that moment.
 */
#include "minigames/copycat/CopyCatStageLifecycleManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::CopyCat {

CopyCatStageLifecycleManager::CopyCatStageLifecycleManager() {
    RegisterAnimationEvent(kEventName, [this](const engine::AnimationEvent& event) {
        // An int of 4 arrives as YourTurnBegin; the cast checks no range.
        StateChanged(static_cast<StageLifecycleState>(event.intParameter));
    });
}

void CopyCatStageLifecycleManager::OnCreated() {
    if (!animator) animator = gameObject().GetComponent<engine::Animator>();
}

void CopyCatStageLifecycleManager::StateChanged(StageLifecycleState newState) {
    if (animationStateChanged) animationStateChanged(animator.get(), newState);
}

}  // namespace Fizzmoor::CopyCat
