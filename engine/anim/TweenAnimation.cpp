/*
 * Makes the tween on first need, sets it up from the component's fields and forwards the controls
 * to it; later field changes do not reach a tween already made.
 */
#include "engine/anim/TweenAnimation.h"

#include "engine/core/GameObject.h"

namespace engine {

TweenPtr TweenAnimation::tween() {
    if (!made_ && factory_) {
        // Set before the factory runs, so it is called once even if it returns null or calls back
        // into tween().
        made_ = true;
        tween_ = factory_(gameObject());
        if (tween_) {
            tween_->SetTarget(&gameObject())
                .SetId(id)
                .SetDelay(delay)
                .SetEase(ease)
                .SetLoops(loops, loopType)
                .SetAutoKill(autoKill)
                .SetUpdate(unscaledTime);
            // Pausing belongs to creation, so a Play() that triggers creation still ends up
            // playing.
            if (!autoPlay) tween_->Pause();
        }
    }
    // A killed tween is dropped, and made_ stays set so no new one replaces it.
    if (tween_ && !tween_->IsActive()) tween_.reset();
    return tween_;
}

void TweenAnimation::OnStarted() { tween(); }

void TweenAnimation::Play() {
    if (auto t = tween()) t->Play();
}
void TweenAnimation::PlayBackwards() {
    if (auto t = tween()) t->PlayBackwards();
}
void TweenAnimation::PlayForward() {
    if (auto t = tween()) t->PlayForward();
}
void TweenAnimation::Pause() {
    if (auto t = tween()) t->Pause();
}
void TweenAnimation::TogglePause() {
    if (auto t = tween()) t->TogglePause();
}
void TweenAnimation::Rewind() {
    if (auto t = tween()) t->Rewind();
}
void TweenAnimation::Restart() {
    if (auto t = tween()) t->Restart();
}
void TweenAnimation::Complete() {
    if (auto t = tween()) t->Complete();
}
void TweenAnimation::Kill() {
    if (auto t = tween()) t->Kill();
}

}  // namespace engine
