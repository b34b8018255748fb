#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"

#include <functional>
#include <string>

namespace engine {

// A tween set up as scene data: the settings below plus a factory that makes the tween for the
// object. The tween is made when the component starts (or at the first control call before
// that), targets the object, carries `id`, and is paused there unless `autoPlay`. The controls
// act on that tween and do nothing when there is none (made, then killed).
class TweenAnimation : public Component {
public:
    using Factory = std::function<TweenPtr(GameObject& owner)>;

    std::string id;
    float delay = 0.0f;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool autoPlay = true;
    bool autoKill = true;
    bool unscaledTime = false;

    void SetFactory(Factory factory) { factory_ = std::move(factory); }
    // The tween, made on first use; nullptr without a factory.
    TweenPtr tween();

    void Play();
    void PlayBackwards();
    void PlayForward();
    void Pause();
    void TogglePause();
    void Rewind();
    void Restart();
    void Complete();
    void Kill();

    void OnStarted() override;

protected:
    Factory factory_;

private:
    TweenPtr tween_;
    bool made_ = false;
};

}  // namespace engine
