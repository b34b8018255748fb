#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <optional>
#include <vector>

namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

// An icing projectile: it carries its flying effect, points along its flight, and at its first
// contact with a labelled object (not a "Missile") it leaves a correct or incorrect impact effect
// just off the surface and is removed; its trails and flying effect fade out on their own.
// Unlabelled objects do not stop it. Main thread.
class CakeDecorationParticles : public engine::Component {
public:
    static constexpr const char* kMissileTag = "Missile";
    static constexpr const char* kTrailName = "Trail";
    static constexpr double kMuzzleSeconds = 1.5;
    static constexpr double kTrailSeconds = 2.0;
    static constexpr double kProjectileEffectSeconds = 3.0;
    static constexpr double kImpactSeconds = 3.5;

    std::vector<ObjectLabel::Key> correctObjectLabels;
    std::optional<engine::Prefab> impactCorrectObjectParticle;
    std::optional<engine::Prefab> impactIncorrectObjectParticle;
    // The flying effect's template; its copy on the projectile once started.
    std::optional<engine::Prefab> projectileParticle;
    engine::Ref<engine::GameObject> projectileParticleInstance;
    std::optional<engine::Prefab> muzzleParticle;
    float collideOffset = 0.15f;

    void OnStarted() override;
    void OnPhysicsStep() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
};

}  // namespace Fizzmoor::Common
