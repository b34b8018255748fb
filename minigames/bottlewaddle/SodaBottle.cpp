/*
 * Turns the adapter's energy into shake events, a held shaking look and charge levels, frame by
 * frame. The current energy drives the first two, each with its own clock, while the total energy
 * drives the levels.
 */
#include "minigames/bottlewaddle/SodaBottle.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "minigames/common/CrazyMotionAdapter.h"

namespace Fizzmoor::BottleWaddle {

using Fizzmoor::Common::GameState;

void SodaBottle::OnFrame() {
    if (currentGameState != GameState::Playing && currentGameState != GameState::CountingDown) return;
    if (!crazyMotionAdapter) return;
    const double now = engine::Time::time();
    const float energy = crazyMotionAdapter->energy;
    const bool above = energy >= shakeEnergyMinimumThreshold;
    // The clock moves when an event fires, so the first shake after a pause is signalled at once.
    if ((!lastUpdateTime || now - *lastUpdateTime >= shakeUpdateInterval) && above) {
        onShakeAboveThreshold.Invoke();
        lastUpdateTime = now;
    }
    if (!lastAnimationUpdateTime || now - *lastAnimationUpdateTime >= shakeAnimatorUpdateInterval) {
        if (above) {
            if (bottleShakeAnimator) bottleShakeAnimator->SetBool(kIsShaking, true);
            isShaking = true;
            lastAnimationUpdateTime = now;
        } else {
            if (bottleShakeAnimator) bottleShakeAnimator->SetBool(kIsShaking, false);
            // Restarts the hold on the change to still, not while still; otherwise a new shake
            // could be kept waiting again and again.
            if (isShaking) lastAnimationUpdateTime = now;
            isShaking = false;
        }
    }
    const float max = crazyMotionAdapter->maximumTotalEnergy;
    // A maximum of zero counts as no charge and avoids the division.
    const float fraction = max > 0.0f ? crazyMotionAdapter->totalEnergy / max : 0.0f;
    for (ShakeEnergyLevelEffects& level : shakeEnergyLevelEffectsList) {
        // Levels are switched on and stay on, even if the fraction falls.
        if (level.activatedObject && fraction >= level.fractionOfMaxEnergy01 && !level.activatedObject->activeSelf()) {
            level.activatedObject->SetActive(true);
        }
    }
}

}  // namespace Fizzmoor::BottleWaddle
