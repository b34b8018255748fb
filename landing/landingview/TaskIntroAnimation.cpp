/*
 * Runs the intro as a coroutine started at each activation: the bubble grows from nothing to full
 * size, and after `kSeconds` `onComplete` runs if this run is still the latest and the object is
 * still active.
 */
#include "landing/landingview/TaskIntroAnimation.h"

#include "engine/anim/Ease.h"
#include "engine/anim/Tweens.h"
#include "engine/async/Awaitables.h"
#include "engine/core/Transform.h"

namespace Fizzmoor::Common {

void TaskIntroAnimation::OnActivated() { Play().Forget("task intro"); }

engine::Task<void> TaskIntroAnimation::Play() {
    const int run = ++run_;
    engine::Ref<TaskIntroAnimation> self(this);
    engine::GameObject& target = bubble ? *bubble : gameObject();
    // Stops the pop of an earlier run, which would otherwise drive the same scale together with
    // the new one.
    engine::Tweens::Kill(&target);
    target.transform().SetLocalScale(glm::vec3(0.0f));
    engine::Tweens::Scale(target.transform(), 1.0f, kPopSeconds)->SetEase(engine::Ease::OutBack);
    co_await engine::Delay(kSeconds, destroyCancellationToken());
    // A later switch-on restarted the intro; only the last run completes.
    if (!self || run != self->run_ || !self->gameObject().activeInHierarchy()) co_return;
    if (self->onComplete) self->onComplete();
}

}  // namespace Fizzmoor::Common
