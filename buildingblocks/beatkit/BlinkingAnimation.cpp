/*
 * Builds the two fades once at creation and keeps them paused until start. Without a canvas group
 * there is no sequence, and the later callbacks do nothing.
 */
#include "buildingblocks/beatkit/BlinkingAnimation.h"

#include "engine/anim/Tweens.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Rhythm {

void BlinkingAnimation::OnCreated() {
    auto* group = GetComponent<engine::ui::CanvasGroup>();
    if (!group) {
        engine::LogError("BlinkingAnimation: no canvas group on " + gameObject().name());
        return;
    }
    group->SetAlpha(startAlpha);
    // The tween's callbacks share this Ref, so they stop touching the group once it is gone.
    engine::Ref<engine::ui::CanvasGroup> target(group);
    auto fade = [target](float to, float seconds) {
        auto tween = engine::Tweens::Fade(
            target.get(), [target] { return target ? target->alpha() : 0.0f; },
            [target](float alpha) {
                if (target) target->SetAlpha(alpha);
            },
            to, seconds);
        tween->SetEase(engine::Ease::Linear);
        return tween;
    };
    sequence = engine::Tweens::Sequence();
    sequence->Append(fade(endAlpha, duration)).Append(fade(startAlpha, duration));
    sequence->SetTarget(group).SetLoops(-1);
    // Holds the blink back until OnStarted plays it.
    sequence->Pause();
}

void BlinkingAnimation::OnStarted() {
    if (sequence) sequence->Play();
}

void BlinkingAnimation::OnDestroyed() {
    if (sequence) sequence->Rewind();
}

}  // namespace Rhythm
