/*
 * Walks the list in order, at start when `autoplay` is set or whenever ChangeAnimation is called.
 * Names the skeleton lacks are skipped.
 */
#include "foundation/ui/UpdateSkeletalUIAnimation.h"

void UpdateSkeletalUIAnimation::OnStarted() {
    if (autoplay) ChangeAnimation();
}

void UpdateSkeletalUIAnimation::ChangeAnimation() {
    engine::SkeletonGraphic* graphic = skeletonGraphic.get();
    if (!graphic) return;
    bool first = true;
    for (const AnimationParam& entry : AnimationName) {
        graphic->startingAnimation = entry.name;
        engine::Skeleton* skeleton = graphic->skeleton();
        engine::AnimationState* state = graphic->animationState();
        if (!skeleton || !state || !skeleton->data().FindAnimation(entry.name)) continue;
        if (first) {
            state->SetAnimation(entry.index, entry.name, entry.loop);
            // Cleared only after a successful set, so if the first entry is missing the second is
            // set rather than queued.
            first = false;
        } else {
            state->AddAnimation(entry.index, entry.name, entry.loop, entry.delay);
        }
    }
}
