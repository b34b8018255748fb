/*
 * Fires the animator's drop trigger, hashed once for all instances; without an animator nothing
 * happens.
 */
#include "minigames/common/UfoBehaviour.h"

#include "engine/anim/Animator.h"

namespace Fizzmoor::Common {

void UfoBehaviour::DropCat() {
    static const int drop = engine::Animator::StringToHash(kDropTrigger);
    if (engine::Animator* a = animator.get()) a->SetTrigger(drop);
}

}  // namespace Fizzmoor::Common
