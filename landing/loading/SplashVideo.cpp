/*
 * Waits for the first frame to end and for the splash time, triggers the fade-out and loads the
 * next scene when the animation reports its end. Without an animator no such event can come, so
 * the wait calls OnFadeOutComplete itself.
 */
#include "landing/loading/SplashVideo.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"

#include <algorithm>

namespace Fizzmoor::Common {

SplashVideo::SplashVideo() {
    RegisterAnimationEvent("OnFadeOutComplete", [this](const engine::AnimationEvent&) { OnFadeOutComplete(); });
}

void SplashVideo::OnStarted() { WaitAndFadeOut().Forget("SplashVideo"); }

engine::Task<void> SplashVideo::WaitAndFadeOut() {
    engine::CancellationToken lifetime = destroyCancellationToken();
    co_await engine::WaitForEndOfFrame(lifetime);
    co_await engine::Delay(waitSeconds, lifetime);
    if (animator) {
        animator->SetTrigger(kFadeOutTrigger);
    } else {
        engine::LogError("SplashVideo: no animator to fade out; loading on");
        OnFadeOutComplete();
    }
}

void SplashVideo::OnFrame() {
    if (!animator || !fadeGroup) return;
    engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
    // Clamped because normalizedTime can pass 1; at 0.25 the alpha is 0.75.
    if (state.IsName(kFadeOutState)) fadeGroup->SetAlpha(1.0f - std::clamp(state.normalizedTime, 0.0f, 1.0f));
}

void SplashVideo::OnFadeOutComplete() {
    // The event can arrive more than once; only the first call requests the scene.
    if (loadRequested_) return;
    loadRequested_ = true;
    engine::LogInfo("SplashVideo: loading LoadingScene");
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        scenes->LoadSceneAsync(kLoadingSceneName, engine::LoadSceneMode::Single);
    }
}

}  // namespace Fizzmoor::Common
