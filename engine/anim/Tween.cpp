/*
 * Runs the clock of one tween. Update turns frame time into a position on the looped timeline;
 * GotoPosition maps that to a loop and a time within it, shows it through ApplyLoopTime and fires
 * callbacks. Restart, Rewind, Goto and Complete use the same path with `completes` off, so the
 * jump alone does not finish the tween. Callbacks may kill the tween, so GotoPosition checks
 * killed_ again after each one. Waiters are settled on completion, rewind, kill or destruction.
 */
#include "engine/anim/Tween.h"

#include "engine/anim/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Runs a callback copy, so a callback that replaces itself stays alive while it runs.
void Fire(const Tween::Callback& callback) {
    if (!callback) return;
    Tween::Callback copy = callback;
    copy();
}

void Resolve(std::vector<CompletionSource<void>>& waiters) {
    std::vector<CompletionSource<void>> now;
    // Swapping the list out first means a waiter added while these are being settled lands in the
    // member, not in the vector being iterated.
    now.swap(waiters);
    for (auto& waiter : now) waiter.SetResult();
}

void Cancel(std::vector<CompletionSource<void>>& waiters) {
    std::vector<CompletionSource<void>> now;
    now.swap(waiters);
    for (auto& waiter : now) waiter.SetCanceled();
}

}  // namespace

Tween::Tween() = default;

Tween::~Tween() {
    // Nobody can finish these any more: end their awaiters rather than leave them hanging.
    Cancel(completionWaiters_);
    Cancel(rewindWaiters_);
    Resolve(killWaiters_);
}

Tween& Tween::SetId(std::string id) {
    id_ = std::move(id);
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    target_ = Ref<Object>(target);
    // Remembers that a target was set, so an empty reference later means it was destroyed. Passing
    // null removes the tie.
    hasTarget_ = target != nullptr;
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count becomes -1 and 0 becomes 1.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    unscaled_ = unscaledTime;
    return *this;
}

Tween& Tween::OnPlay(Callback callback) {
    onPlay_ = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(Callback callback) {
    onUpdate_ = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(Callback callback) {
    onStepComplete_ = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(Callback callback) {
    onComplete_ = std::move(callback);
    return *this;
}
Tween& Tween::OnRewind(Callback callback) {
    onRewind_ = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(Callback callback) {
    onKill_ = std::move(callback);
    return *this;
}

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    // Infinity lets GotoPosition clamp and compare endless tweens like the others: the end is
    // never reached.
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return duration_ * static_cast<float>(loops_);
}

float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops || duration_ <= 0.0f) return position_;
    // At the end fmod would give 0: three loops of 2 s finish at position 6, and this returns 2.
    if (complete_) return duration_;
    return std::fmod(position_, duration_);
}

int Tween::CompletedLoops() const {
    // A zero-length tween has no position to count from, so its loops count all at once on
    // completion.
    if (duration_ <= 0.0f) return complete_ ? std::max(1, loops_) : 0;
    // Limited while still a double, because converting a value beyond int's range is undefined.
    const double loops = std::min(std::floor(static_cast<double>(position_) / duration_),
                                  static_cast<double>(std::numeric_limits<int>::max()));
    return loops_ < 0 ? static_cast<int>(loops) : std::min(static_cast<int>(loops), loops_);
}

void Tween::EnsureStarted() {
    if (started_) return;
    // Set before Startup, so a nested call cannot run it twice.
    started_ = true;
    Startup();
}

void Tween::Update(float scaledDelta, float unscaledDelta) {
    if (killed_ || !playing_) return;
    if (TargetGone()) {
        Kill();
        return;
    }
    float delta = unscaled_ ? unscaledDelta : scaledDelta;
    if (delta < 0.0f || !std::isfinite(delta)) return;
    // The delay holds only forward play. Time left over goes to the timeline: with a delay of 1 s,
    // 0.9 s waited and a delta of 0.25, the tween moves on by 0.15.
    if (!backwards_ && elapsedDelay_ < delay_) {
        elapsedDelay_ += delta;
        if (elapsedDelay_ < delay_) return;
        delta = elapsedDelay_ - delay_;
        elapsedDelay_ = delay_;
    }
    // Fires once, after the delay and before this update moves the tween; Restart does not rearm
    // it. A pause or kill inside the callback stops the move.
    if (!playedOnce_) {
        playedOnce_ = true;
        Fire(onPlay_);
        if (killed_ || !playing_) return;
    }
    GotoPosition(backwards_ ? position_ - delta : position_ + delta, !backwards_, true);
}

// Moves to `position`, clamped to the timeline. `toEnd` decides which end a zero-length tween
// shows, and `completes` lets arrival at either end finish or rewind it.
void Tween::GotoPosition(float position, bool toEnd, bool completes) {
    if (killed_) return;
    EnsureStarted();
    const float full = Duration(true);
    position = std::clamp(position, 0.0f, full);
    const bool forward = position >= position_;
    const int loopsBefore = CompletedLoops();
    position_ = position;
    if (position_ < full) complete_ = false;

    int loop = 0;
    float loopTime = 0.0f;
    if (duration_ > 0.0f) {
        // The end belongs to the last loop: three loops of 2 s at position 6 show loop 2 at time
        // 2, not a loop 3 at time 0. Position 4 shows loop 2 at time 0.
        if (loops_ >= 0 && position_ >= full) {
            loop = loops_ - 1;
            loopTime = duration_;
        } else {
            const double cycles = std::floor(static_cast<double>(position_) / duration_);
            loopTime = static_cast<float>(static_cast<double>(position_) - cycles * duration_);
            // Endless tweens only need the loop's parity (yoyo) and a change per loop (sequences).
            loop = cycles < 1e9 ? static_cast<int>(cycles) : static_cast<int>(std::fmod(cycles, 2.0));
        }
    } else {
        loop = 0;
    }
    bool shownToEnd = duration_ > 0.0f ? false : toEnd;
    bool loopForward = forward;
    // Odd yoyo loops run mirrored: with 2 s loops, position 2.5 is 0.5 s into loop 1 and shows
    // time 1.5, with the direction reversed.
    if (loopType_ == LoopType::Yoyo && (loop % 2) == 1) {
        loopTime = duration_ - loopTime;
        shownToEnd = !shownToEnd;
        loopForward = !forward;
    }
    if (!TargetGone()) ApplyLoopTime(loop, loopTime, loopForward, shownToEnd);
    if (killed_) return;
    Fire(onUpdate_);
    if (killed_) return;
    // Crossing several loop ends in one move fires this once. Zero-length tweens do not count up
    // here; Finish fires it for them.
    if (CompletedLoops() > loopsBefore) {
        Fire(onStepComplete_);
        if (killed_) return;
    }
    if (!completes) return;
    if (forward && loops_ >= 0 && position_ >= full && (toEnd || duration_ > 0.0f)) {
        Finish();
    } else if (!forward && position_ <= 0.0f && backwards_) {
        ReachedStart();
    }
}

void Tween::Finish() {
    if (complete_) return;
    // State changes before the callbacks run, so they see a complete, stopped tween.
    complete_ = true;
    playing_ = false;
    if (duration_ <= 0.0f) Fire(onStepComplete_);
    Fire(onComplete_);
    Resolve(completionWaiters_);
    // A nested tween stays alive, since a killed one would ignore later seeks from its sequence.
    if (autoKill_ && !nested_ && !killed_) Kill();
}

void Tween::ReachedStart() {
    playing_ = false;
    Fire(onRewind_);
    Resolve(rewindWaiters_);
}

void Tween::Play() {
    if (killed_ || nested_) return;
    // A completed tween has nothing left ahead; only backwards play can resume it.
    if (complete_ && !backwards_) return;
    playing_ = true;
}

void Tween::Pause() {
    if (killed_) return;
    playing_ = false;
}

void Tween::TogglePause() {
    if (playing_) Pause();
    else Play();
}

void Tween::PlayForward() {
    if (killed_ || nested_) return;
    backwards_ = false;
    if (!complete_) playing_ = true;
}

void Tween::PlayBackwards() {
    if (killed_ || nested_) return;
    backwards_ = true;
    // At the start only the direction is recorded.
    if (position_ > 0.0f) {
        playing_ = true;
        complete_ = false;
    }
}

void Tween::Restart(bool includeDelay) {
    if (killed_ || nested_) return;
    backwards_ = false;
    complete_ = false;
    // Without the delay it is marked as already waited.
    elapsedDelay_ = includeDelay ? 0.0f : delay_;
    GotoPosition(0.0f, false, false);
    // The jump shows the start state and fires onUpdate_, which may have killed the tween.
    playing_ = !killed_;
}

void Tween::Rewind(bool includeDelay) {
    if (killed_ || nested_) return;
    playing_ = false;
    complete_ = false;
    if (includeDelay) elapsedDelay_ = 0.0f;
    // A tween that never ran is not moved, because that would run Startup and read its start
    // values too early.
    if (started_ || position_ > 0.0f) GotoPosition(0.0f, false, false);
    if (killed_) return;
    Fire(onRewind_);
    Resolve(rewindWaiters_);
}

void Tween::Complete() {
    if (killed_ || loops_ < 0 || complete_) return;
    backwards_ = false;
    elapsedDelay_ = delay_;
    // The jump leaves completion to the Finish call below, which runs once the end state is shown.
    GotoPosition(Duration(true), true, false);
    if (!killed_) Finish();
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) Complete();
    // Complete may already have killed the tween through auto-kill or a callback.
    if (killed_) return;
    // Set before onKill_ fires, so a Kill from inside the callback returns at once.
    killed_ = true;
    playing_ = false;
    OnKilled(false);
    Fire(onKill_);
    Cancel(completionWaiters_);
    Cancel(rewindWaiters_);
    Resolve(killWaiters_);
}

void Tween::Abandon() {
    if (killed_) return;
    killed_ = true;
    playing_ = false;
    OnKilled(true);
    Cancel(completionWaiters_);
    Cancel(rewindWaiters_);
    Resolve(killWaiters_);
}

void Tween::Goto(float seconds, bool andPlay) {
    if (killed_) return;
    elapsedDelay_ = delay_;
    GotoPosition(seconds, false, false);
    if (andPlay && !killed_) playing_ = true;
}

// With a delay of 1 s, `seconds` 1.5 is position 0.5. During the delay an unstarted child is left
// alone, so its start values are read only when its turn comes; a started one returns to its
// beginning.
void Tween::SeekNested(float seconds, bool forward) {
    float position = seconds - delay_;
    if (position < 0.0f) {
        if (!started_) return;
        position = 0.0f;
    }
    GotoPosition(position, forward, true);
}

float Tween::TotalNestedLength() const {
    // An endless child counts as one loop, which keeps the length finite.
    return delay_ + (loops_ < 0 ? duration_ : Duration(true));
}

Task<void> Tween::AsyncWaitForCompletion() {
    // Tested before killed_, so waiting on a tween that completed and was then auto-killed still
    // succeeds.
    if (complete_ && !backwards_) return Task<void>::FromResult();
    if (killed_) return Task<void>::FromException(std::make_exception_ptr(OperationCanceledException()));
    completionWaiters_.emplace_back();
    return completionWaiters_.back().GetTask();
}

Task<void> Tween::AsyncWaitForRewind() {
    if (killed_) return Task<void>::FromException(std::make_exception_ptr(OperationCanceledException()));
    rewindWaiters_.emplace_back();
    return rewindWaiters_.back().GetTask();
}

Task<void> Tween::AsyncWaitForKill() {
    if (killed_) return Task<void>::FromResult();
    killWaiters_.emplace_back();
    return killWaiters_.back().GetTask();
}

}  // namespace engine
