#pragma once

#include "engine/anim/Tween.h"

#include <functional>

namespace engine {

// A tween of one value: `startup` reads the start (once, when the tween first runs), `apply`
// shows the value for an eased progress (0 at the start, 1 at the end; easings may overshoot).
// The typed factories in Tweens build these.
class Tweener final : public Tween {
public:
    using StartupFn = std::function<void(Tweener&)>;
    using ApplyFn = std::function<void(float easedProgress)>;

    static std::shared_ptr<Tweener> Create(float duration, StartupFn startup, ApplyFn apply);

    // Animates from the given end value to the current one instead; set before the tween runs.
    // Reads the start at once and shows it.
    Tweener& From();
    // The end value is an offset from the start value.
    Tweener& SetRelative(bool relative = true);
    bool isFrom() const { return from_; }
    bool isRelative() const { return relative_; }

    Tweener(float duration, StartupFn startup, ApplyFn apply);

private:
    void Startup() override;
    void ApplyLoopTime(int loop, float loopTime, bool forward, bool toEnd) override;

    StartupFn startup_;
    ApplyFn apply_;
    bool from_ = false;
    bool relative_ = false;
};

}  // namespace engine
