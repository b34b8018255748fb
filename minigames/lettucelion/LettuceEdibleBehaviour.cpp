/*
 * Passes the end of an overlap with a nest-tagged collider on to onLeftNest, naming its own
 * object.
 */
#include "minigames/lettucelion/LettuceEdibleBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"

namespace Fizzmoor::LettuceLion {

void LettuceEdibleBehaviour::OnOverlapEnded2D(engine::Collider2D& other) {
    if (!other.CompareTag(kNestTag)) return;
    onLeftNest.Invoke(gameObject());
}

}  // namespace Fizzmoor::LettuceLion
