/*
 * Turns spray particle hits into points and a hit look. OnParticleCollision starts the look and
 * stamps the time of the hit; OnFrame compares that stamp with the clock and ends the look once
 * hits have stopped for long enough.
 */
#include "minigames/bottlewaddle/WaterSprayTarget.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/time/Time.h"
#include "gameruntime/sessions/PointsScoreController.h"

#include <cmath>

namespace Fizzmoor::BottleWaddle {

void WaterSprayTarget::OnCreated() {
    if (onHitParticleSystem) onHitParticleSystem->Stop();
    particleSystemPlaying = false;
}

void WaterSprayTarget::OnParticleCollision(engine::ParticleSystem&, const engine::Particle&) {
    if (!particleSystemPlaying) {
        if (onHitParticleSystem) onHitParticleSystem->Play();
        particleSystemPlaying = true;
    }
    lastParticleCollideTime = engine::Time::time();
    // Rounding happens on every hit, not on the sum: four hits at 2.5 give 4 x 2 = 8 points, not
    // 10.
    if (pointsScoreController) pointsScoreController->UpdatePointsByDelta(static_cast<int>(std::nearbyint(pointsPerParticleHit)));
    onHitByParticle.Invoke();
    for (engine::Ref<engine::Animator>& animator : onGettingHitAnimators) {
        if (animator) animator->SetBool(kIsGettingSpread, true);
    }
}

void WaterSprayTarget::OnFrame() {
    // Without a hit so far, or with the look already ended, there is nothing to time.
    if (!lastParticleCollideTime || !particleSystemPlaying) return;
    if (engine::Time::time() - *lastParticleCollideTime <= onHitParticleQuiescence) return;
    for (engine::Ref<engine::Animator>& animator : onGettingHitAnimators) {
        if (animator) animator->SetBool(kIsGettingSpread, false);
    }
    if (onHitParticleSystem) onHitParticleSystem->Stop();
    particleSystemPlaying = false;
}

}  // namespace Fizzmoor::BottleWaddle
