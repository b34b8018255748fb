/*
 * Starting and calling by hand lead to the same loop, which skips empty references and enqueues
 * everything anew on each call.
 */
#include "buildingblocks/behaviours/SkeletalUIAnimationGroup.h"

namespace Fizzmoor::Common {

void SkeletalUIAnimationGroup::OnStarted() {
    if (startAnimationTiming == StartAnimationTiming::OnStart) StartAnimation();
}

void SkeletalUIAnimationGroup::StartAnimation() {
    for (const auto& definition : definitions) {
        if (definition) definition->EnqueueAnimation();
    }
}

}  // namespace Fizzmoor::Common
