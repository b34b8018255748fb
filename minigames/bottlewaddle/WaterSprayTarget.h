#pragma once

#include "engine/anim/ParticleSystemPhysics.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <optional>
#include <vector>

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace Fizzmoor::Common {
class PointsScoreController;
}

namespace Fizzmoor::BottleWaddle {

// A spray target: every spray particle that hits its collider earns its player
// round(pointsPerParticleHit) points (halves to even) and shows the hit look, which ends
// onHitParticleQuiescence seconds after the last hit. Main thread: particle collisions are
// reported after each particle system's frame step.
class WaterSprayTarget : public engine::Component, public engine::ParticleCollisionReceiver {
public:
    static constexpr const char* kIsGettingSpread = "IsGettingSpread";

    engine::Ref<Common::PointsScoreController> pointsScoreController;
    engine::Ref<engine::ParticleSystem> onHitParticleSystem;
    // Seconds.
    float onHitParticleQuiescence = 1.0f;
    float pointsPerParticleHit = 1.0f;
    std::vector<engine::Ref<engine::Animator>> onGettingHitAnimators;
    engine::Event<> onHitByParticle;
    // Game clock.
    std::optional<double> lastParticleCollideTime;
    bool particleSystemPlaying = false;

    void OnParticleCollision(engine::ParticleSystem& system, const engine::Particle& particle) override;

    void OnCreated() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::BottleWaddle
