/*
 * Lets an animator graph end its own object by moving into a state.
 */
#include "foundation/ui/DestroySelfOnEnter.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

void DestroySelfOnEnter::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    engine::Destroy(&animator.gameObject());
}
