/*
 * Acts only near the end of a loop: above 0.9 for the return to entry 0, above 0.95 for counting
 * and switching.
 */
#include "buildingblocks/behaviours/RandomBlendTreeBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/base/Random.h"

#include <cmath>

namespace Fizzmoor::Common {

void RandomBlendTreeBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
    // Leaves the fraction of the current loop, so 3.92 becomes 0.92.
    const float f = state.normalizedTime - std::floor(state.normalizedTime);
    if (_isPlayingDifferentAnimation && f > 0.9f) {
        animator.SetFloat(_parameterIndexName, 0.0f);
        _isPlayingDifferentAnimation = false;
    }
    if (f <= 0.95f) return;
    _currentLoopCount += 1.0f;
    // Without a variant there is nothing to switch to.
    if (_frequencyInLoops > _currentLoopCount || _numberOfAnimations < 2) return;
    animator.SetFloat(_parameterIndexName, static_cast<float>(engine::Random::Range(1, _numberOfAnimations)));
    _currentLoopCount = 0.0f;
    _isPlayingDifferentAnimation = true;
}

}  // namespace Fizzmoor::Common
