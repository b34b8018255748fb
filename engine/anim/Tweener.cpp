/*
 * Turns loop time into eased progress for one value callback, after a start callback has fixed the
 * end points.
 */
#include "engine/anim/Tweener.h"

#include "engine/anim/TweenManager.h"

#include <algorithm>

namespace engine {

Tweener::Tweener(float duration, StartupFn startup, ApplyFn apply)
    : startup_(std::move(startup)), apply_(std::move(apply)) {
    duration_ = std::max(0.0f, duration);
}

std::shared_ptr<Tweener> Tweener::Create(float duration, StartupFn startup, ApplyFn apply) {
    auto tween = std::make_shared<Tweener>(duration, std::move(startup), std::move(apply));
    TweenManager::Current().Add(tween);
    return tween;
}

Tweener& Tweener::From() {
    if (!from_) {
        // Set before EnsureStarted because the start callback reads this flag; it reads
        // isRelative() too, so SetRelative has to come before From.
        from_ = true;
        if (!TargetGone()) {
            EnsureStarted();
            if (apply_) apply_(0.0f);
        }
    }
    return *this;
}

Tweener& Tweener::SetRelative(bool relative) {
    relative_ = relative;
    return *this;
}

void Tweener::Startup() {
    if (startup_) startup_(*this);
}

void Tweener::ApplyLoopTime(int, float loopTime, bool, bool toEnd) {
    if (!apply_) return;
    // A zero duration has no fraction to compute, so toEnd picks the end point; otherwise 0.5 s of
    // 2 s gives 0.25 before easing.
    float progress = duration_ > 0.0f ? loopTime / duration_ : (toEnd ? 1.0f : 0.0f);
    apply_(EvaluateEase(ease(), progress));
}

}  // namespace engine
