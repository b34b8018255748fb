/*
 * Switches an entry's icon between its focused and unfocused look, through an animator trigger
 * when there is an animator and by scaling in either case.
 */
#include "landing/collection/MiniGameIcon.h"

#include "engine/anim/Tweens.h"
#include "engine/core/Transform.h"

namespace Fizzmoor::Common {

void MiniGameIcon::AnimateIcon(bool shouldAnimate) {
    isSelected = shouldAnimate;
    if (engine::Animator* animator = iconAnimator.get()) {
        animator->SetTrigger(shouldAnimate ? selectedAnimHash : unselectedAnimHash);
    }
    engine::GameObject& target = body ? *body : gameObject();
    // Stops a running tween first, so a quick refocus leaves no two on one object.
    engine::Tweens::Kill(&target);
    engine::Tweens::Scale(target.transform(), shouldAnimate ? kSelectedScale : 1.0f, kAnimationSeconds);
}

}  // namespace Fizzmoor::Common
