/*
 * Times one bottle's spray from the charge it had when its object was activated. OnActivated
 * stores the clock and the charge, and each later frame compares the time since then with
 * SprayDuration to choose between the rising spray and the wind-down. Both phases set the particle
 * speed through Ease and SetSpeed. When the wind-down is over, OnFrame does nothing until the next
 * activation.
 */
#include "minigames/bottlewaddle/WaterSprayController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Tweener.h"
#include "engine/anim/Tweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "minigames/bottlewaddle/SodaBottle.h"
#include "minigames/common/CrazyMotionAdapter.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::BottleWaddle {

float WaterSprayController::StoredEnergy01() const {
    const float max = crazyMotionTracker ? crazyMotionTracker->maximumTotalEnergy : 0.0f;
    // The floor of 0.2 also covers a missing tracker or a maximum of zero: a charge of 100 out of
    // 1000 gives 0.2, not 0.1.
    return std::max(0.2f, max > 0.0f ? totalEnergy / max : 0.0f);
}

float WaterSprayController::SprayDuration() const { return StoredEnergy01() * maxSprayDuration; }

float WaterSprayController::GetSprayDuration() const { return SprayDuration() + animationDuration; }

float WaterSprayController::Ease(float x) const {
    return minSpeed + (maxSpeed - minSpeed) * engine::EvaluateEase(waterHeightCurve, std::clamp(x, 0.0f, 1.0f));
}

void WaterSprayController::OnActivated() {
    startTime = engine::Time::time();
    opened_ = true;
    finished_ = false;
    if (waterSprayParticleSystem) waterSprayParticleSystem->Play();
    if (audioSource) audioSource->Play();
    totalEnergy = crazyMotionTracker ? crazyMotionTracker->totalEnergy : 0.0f;
    // SprayDuration depends on totalEnergy, so the charge has to be stored before the shrinking
    // starts.
    if (scaleTransform) engine::Tweens::Scale(scaleTransform->transform(), glm::vec3(0.5f), SprayDuration());
}

void WaterSprayController::SetSpeed(float s) {
    if (waterSprayParticleSystem) waterSprayParticleSystem->main.startSpeed = engine::ParticleRange(s, s * (1.0f + sprayRandomRangeMultiplier));
}

void WaterSprayController::OnFrame() {
    if (!opened_ || finished_) return;
    const float t = static_cast<float>(engine::Time::time() - startTime);
    const float d = SprayDuration();
    if (t < d) {
        // Progress is measured against the whole length, so at full charge the curve has reached
        // 15 / 18 = 0.83 when this phase ends.
        SetSpeed(Ease(t / (animationDuration + d)));
        return;
    }
    const float a = animationDuration > 0.0f ? (t - d) / animationDuration : 1.0f;
    const float s = Ease(1.0f - a);
    SetSpeed(s);
    engine::LogDebug(fmt::format("{}", s));
    if (audioSource) audioSource->SetVolume(s / 10.0f);
    if (sodaBottle) {
        for (SodaBottle::ShakeEnergyLevelEffects& level : sodaBottle->shakeEnergyLevelEffectsList) {
            // The limit falls from 1 to 0 as a rises: at a = 0.5, lit levels at 0.5 of the maximum
            // and above go out.
            if (level.activatedObject && level.fractionOfMaxEnergy01 >= 1.0f - std::clamp(a, 0.0f, 1.0f) &&
                level.activatedObject->activeSelf()) {
                level.activatedObject->SetActive(false);
            }
        }
    }
    if (a >= 1.0f) {
        if (waterSprayParticleSystem) waterSprayParticleSystem->Stop();
        if (bottleSpreadingAnimator) bottleSpreadingAnimator->SetBool(kIsSpreading, false);
        if (audioSource) audioSource->Stop();
        // Stopped for good: nothing more to wind down.
        finished_ = true;
    }
}

}  // namespace Fizzmoor::BottleWaddle
