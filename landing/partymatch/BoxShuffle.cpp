/*
 * Moves three boxes around in a chain of tweens, where the completion of one swap starts the next
 * and the step after the last one triggers the relay. Activation starts the chain at step 0, and
 * deactivation kills the running tween and with it the rest of the chain.
 */
#include "landing/partymatch/BoxShuffle.h"

#include "buildingblocks/behaviours/AnimatorController.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Fizzmoor::Common {

void BoxShuffle::OnActivated() { Swap(0); }

void BoxShuffle::OnDeactivated() {
    if (tween_) tween_->Kill();
    tween_.reset();
}

void BoxShuffle::Swap(int step) {
    // With zero or fewer swaps this returns at once, so the division by swaps below never sees
    // zero.
    if (step >= swaps) {
        if (AnimatorController* target = relay.get()) target->OnAnimationEventTriggered();
        return;
    }
    // Two boxes trade places: the pair changes every step.
    engine::GameObject* a = boxes[static_cast<size_t>(step % 3)].get();
    // Steps 0 to 3 swap the boxes 0-1, 1-2, 2-0 and 0-1.
    engine::GameObject* b = boxes[static_cast<size_t>((step + 1) % 3)].get();
    if (!a || !b) return;
    const glm::vec2 from = engine::ui::RectTransform::Of(*a).anchoredPosition();
    const glm::vec2 to = engine::ui::RectTransform::Of(*b).anchoredPosition();
    engine::Ref<engine::GameObject> first(a);
    engine::Ref<engine::GameObject> second(b);
    // Each swap gets an equal share of the time: 2.4 seconds over 4 swaps gives 0.6 seconds each.
    tween_ = engine::Tweens::To<float>(
        [] { return 0.0f; },
        [first, second, from, to](float t) {
            if (first) engine::ui::RectTransform::Of(*first).SetAnchoredPosition(from + (to - from) * t);
            if (second) engine::ui::RectTransform::Of(*second).SetAnchoredPosition(to + (from - to) * t);
        },
        1.0f, duration / static_cast<float>(swaps), &gameObject());
    tween_->OnComplete([this, step] { Swap(step + 1); });
}

}  // namespace Fizzmoor::Common
