#pragma once

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/Animator.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace Fizzmoor::Common {

// The splash: shows the logo for `waitSeconds` after the first frame, then starts the fade-out;
// the fade-out animation's end event (OnFadeOutComplete) loads "LoadingScene". Lives on the
// animator's object, which delivers the event.
class SplashVideo : public engine::Component, public engine::AnimationEventReceiver {
public:
    static constexpr const char* kFadeOutTrigger = "FadeOut";
    static constexpr const char* kFadeOutState = "FadeOut";
    static constexpr const char* kLoadingSceneName = "LoadingScene";

    // Scaled seconds the splash stays before the fade-out.
    float waitSeconds = 3.2f;
    engine::Ref<engine::Animator> animator;
    // Follows the fade-out state's progress; may be absent.
    engine::Ref<engine::ui::CanvasGroup> fadeGroup;

    SplashVideo();
    void OnStarted() override;
    void OnFrame() override;
    void OnFadeOutComplete();

private:
    engine::Task<void> WaitAndFadeOut();
    bool loadRequested_ = false;
};

}  // namespace Fizzmoor::Common
