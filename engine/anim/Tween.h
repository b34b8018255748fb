#pragma once

#include "engine/anim/Ease.h"
#include "engine/async/Task.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sequence;
class TweenManager;

// How a tween with several loops runs each further loop: from the start again, or back and forth.
enum class LoopType { Restart, Yoyo };

// A timed animation run by the tween manager in the frame loop's update phase, on the main thread.
// Created playing (it starts at the next update, after its delay); the values it animates from are
// read when it starts, not when it is made. Setters return the tween so calls chain.
//
// Lifetime: the manager keeps a tween until it is killed; with auto-kill (the default) it is
// killed when it completes. A tween with a target is killed at the first update after the target
// is destroyed, and never touches a destroyed target. Callbacks run on the main thread inside the
// manager's update or inside the call that caused them (Complete, Restart, ...); they may create,
// kill or restart tweens. A tween placed in a sequence is driven by the sequence only.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Settings.
    Tween& SetId(std::string id);
    // Ties the tween to an object: looked up by it, killed when it is destroyed.
    Tween& SetTarget(Object* target);
    Tween& SetEase(Ease ease);
    // Seconds waited before the first loop starts (not before later loops).
    Tween& SetDelay(float seconds);
    // `loops` -1 loops forever; 0 is taken as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetAutoKill(bool autoKill);
    // True: advanced by unscaled (real) time, so a time scale of 0 does not hold it.
    Tween& SetUpdate(bool unscaledTime);
    Tween& OnPlay(Callback callback);
    Tween& OnUpdate(Callback callback);
    Tween& OnStepComplete(Callback callback);
    Tween& OnComplete(Callback callback);
    Tween& OnRewind(Callback callback);
    Tween& OnKill(Callback callback);

    // Control. None of them revives a killed tween.
    void Play();
    void Pause();
    void TogglePause();
    void PlayForward();
    void PlayBackwards();
    // Back to the start (the delay waited again when `includeDelay`) and playing forward.
    void Restart(bool includeDelay = true);
    // Back to the start and paused; with `includeDelay` the delay is waited again on the next play.
    void Rewind(bool includeDelay = true);
    // Jumps to the end and completes (callbacks, awaiters, auto-kill). Endless tweens ignore it.
    void Complete();
    // Ends the tween for good; awaiters of completion end cancelled.
    void Kill(bool complete = false);
    // Jumps to `seconds` of the looped timeline (delay excluded) without completing callbacks.
    void Goto(float seconds, bool andPlay = false);

    // State.
    const std::string& id() const { return id_; }
    Object* target() const { return target_.get(); }
    bool hasTarget() const { return hasTarget_; }
    Ease ease() const { return ease_; }
    float delay() const { return delay_; }
    int loops() const { return loops_; }
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_; }
    bool IsComplete() const { return complete_; }
    bool IsBackwards() const { return backwards_; }
    bool isNested() const { return nested_; }
    // One loop's length; with `includeLoops` the whole timeline (infinity for endless tweens).
    float Duration(bool includeLoops = true) const;
    // Seconds played on the timeline, delay excluded.
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;

    // Completes when the tween completes; cancelled when it is killed first.
    Task<void> AsyncWaitForCompletion();
    // Completes when the tween is rewound (Rewind, or played backwards to its start); cancelled when killed.
    Task<void> AsyncWaitForRewind();
    // Completes when the tween is killed.
    Task<void> AsyncWaitForKill();

    // Advances by the frame's delta; called by the manager for top-level tweens.
    void Update(float scaledDelta, float unscaledDelta);

protected:
    Tween();

    // Reads the values animated from; called once, when the tween first runs.
    virtual void Startup() {}
    // Shows the state `loopTime` seconds into loop `loop` (0-based). `forward` tells the direction
    // time moved in; `toEnd` is set when a zero-length loop is to show its end.
    virtual void ApplyLoopTime(int loop, float loopTime, bool forward, bool toEnd) = 0;
    // `abandoned`: ended by the manager's teardown, without user callbacks.
    virtual void OnKilled(bool abandoned) { (void)abandoned; }

    void EnsureStarted();
    bool TargetGone() const { return hasTarget_ && !target_.get(); }

    float duration_ = 0.0f;

private:
    friend class Sequence;
    friend class TweenManager;

    void GotoPosition(float position, bool toEnd, bool completes);
    // Ends the tween without its callbacks (their owners may be gone), awaiters cancelled.
    void Abandon();
    void Finish();
    void ReachedStart();
    // Seek from a parent sequence: `seconds` since the child's insertion point, delay included.
    void SeekNested(float seconds, bool forward);
    float TotalNestedLength() const;

    std::string id_;
    Ref<Object> target_;
    bool hasTarget_ = false;
    Ease ease_ = kDefaultEase;
    float delay_ = 0.0f;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool autoKill_ = true;
    bool unscaled_ = false;

    float position_ = 0.0f;
    float elapsedDelay_ = 0.0f;
    bool started_ = false;
    bool playing_ = true;
    bool playedOnce_ = false;
    bool backwards_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool nested_ = false;

    Callback onPlay_, onUpdate_, onStepComplete_, onComplete_, onRewind_, onKill_;
    std::vector<CompletionSource<void>> completionWaiters_;
    std::vector<CompletionSource<void>> rewindWaiters_;
    std::vector<CompletionSource<void>> killWaiters_;
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace engine
