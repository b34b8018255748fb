#pragma once

#include "engine/anim/Tween.h"

#include <vector>

namespace engine {

// A tween made of tweens and callbacks placed on one timeline. Tweens added to it are driven by
// it alone (their own play controls no longer apply); each starts, reading its start values, when
// the sequence's time first reaches it. Callbacks run when the time passes their point going
// forward. Build it before it first runs; endless tweens inside play one loop.
class Sequence final : public Tween {
public:
    static std::shared_ptr<Sequence> Create();

    // At the end of the timeline.
    Sequence& Append(const TweenPtr& tween);
    // At the start of the tween appended or inserted last.
    Sequence& Join(const TweenPtr& tween);
    Sequence& Insert(float atSeconds, const TweenPtr& tween);
    Sequence& AppendInterval(float seconds);
    // Shifts everything later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(Callback callback);
    Sequence& InsertCallback(float atSeconds, Callback callback);

    Sequence();

private:
    struct Entry {
        float start = 0.0f;
        TweenPtr tween;     // or a callback
        Callback callback;
    };

    void Place(float start, const TweenPtr& tween);
    void ApplyLoopTime(int loop, float loopTime, bool forward, bool toEnd) override;
    void OnKilled(bool abandoned) override;

    std::vector<Entry> entries_;
    float lastStart_ = 0.0f;
    int lastLoop_ = -1;
    float lastTime_ = -1.0f;
};

}  // namespace engine
