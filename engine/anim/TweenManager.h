#pragma once

#include "engine/anim/Tween.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class FrameLoop;

// Keeps the live tweens of one frame loop and advances them in its update phase (order
// kUpdateOrder: after OnFrame and invokes, before resumed routines), scaled or unscaled time per
// tween. A tween made before the manager's pass (in OnFrame, say) first advances in that pass;
// one made inside it (by a tween callback) in the next frame's. Main thread only.
class TweenManager {
public:
    static constexpr int kUpdateOrder = 60;

    // The manager of the running frame loop (made and hooked in on first use), or, with no loop,
    // one advanced only by explicit Update calls.
    static TweenManager& Current();

    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Add(TweenPtr tween);
    // Advances every top-level tween and drops the killed ones.
    void Update(float scaledDelta, float unscaledDelta);

    // Live top-level tweens, in creation order.
    std::vector<TweenPtr> All() const;
    std::vector<TweenPtr> ById(std::string_view id) const;
    // With `playingOnly`, paused tweens are left out.
    std::vector<TweenPtr> OfTarget(const Object* target, bool playingOnly = false) const;
    void KillAll(bool complete = false);

private:
    std::vector<TweenPtr> tweens_;
};

}  // namespace engine
