/*
 * Starts or queues one animation on the view's track and hooks two handlers onto the track entry
 * that comes back. The entry reports later, while the view plays, so the handlers reach the
 * component through a reference they test first, and each call hooks up only its own entry.
 */
#include "buildingblocks/behaviours/SkeletalUIAnimationDefinition.h"

#include "engine/anim/AnimationState.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include <stdexcept>

namespace Fizzmoor::Common {

void SkeletalUIAnimationDefinition::EnqueueAnimation() {
    engine::AnimationState* state = skeletonView ? skeletonView->animationState() : nullptr;
    if (!state) {
        engine::LogError(std::string(kMissingSkeletonViewError) + gameObject().name());
        return;
    }
    engine::TrackEntry* entry = nullptr;
    switch (enqueueAnimationMethod) {
        case EnqueueAnimationMethod::Add:
            entry = state->AddAnimation(trackIndex, animationName, loop, delay);
            break;
        case EnqueueAnimationMethod::Set:
            entry = state->SetAnimation(trackIndex, animationName, loop);
            break;
        default:
            // A number cast into the enumeration lands here, before any handler is attached.
            throw std::out_of_range("SkeletalUIAnimationDefinition: enqueue method " +
                                    std::to_string(static_cast<int>(enqueueAnimationMethod)));
    }
    if (!entry) return;  // the state has logged the unknown animation
    // The entry may outlive this component inside the view; handlers check it is still here.
    engine::Ref<SkeletalUIAnimationDefinition> self(this);
    entry->complete.Add([self](engine::TrackEntry&) {
        if (self) self->animationDidComplete.Invoke();
    });
    entry->event.Add([self](engine::TrackEntry&, const std::string& name) {
        if (!self) return;
        for (const AnimationEvent& custom : self->customEvents) {
            if (custom.eventName != name) continue;
            // A copy: a listener may change the list.
            const std::vector<std::function<void()>> listeners = custom.eventDidTrigger;
            for (const auto& listener : listeners) {
                if (listener) listener();
            }
            // Ends the search at the first match. It also keeps the loop from going on over
            // customEvents after listeners that may have changed it, which could invalidate the
            // iterators.
            return;
        }
    });
}

}  // namespace Fizzmoor::Common
