#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "minigames/vovivovivovize/RocketAttacker.h"
#include "minigames/vovivovivovize/RocketWranglerGameConfig.h"

#include <memory>

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace Fizzmoor::RocketWrangler {

// A cannon: makes a rocket at its spawn point and, after its fire time, shows it and gives it a
// push along the barrel (from the spawn point to the direction point). Main thread.
class CannonBehaviour : public engine::Component {
public:
    static constexpr const char* kLaunchTrigger = "launchCannonTrigger";

    engine::Ref<engine::Animator> anim;
    // Played with the fire trigger: the muzzle flash.
    engine::Ref<engine::ParticleSystem> fireEffect;
    engine::Ref<engine::GameObject> rocketSpawnPosition;
    engine::Ref<engine::GameObject> rocketDirectionPosition;
    std::shared_ptr<const RocketWranglerGameConfig> gameConfig;

    RocketAttacker* SpawnRocket(const engine::Prefab& rocketTemplate, const RocketAttacker::RocketAttackerConfig& config);
    engine::Task<void> EnableRocketSprite(RocketAttacker::RocketAttackerConfig config, engine::Ref<RocketAttacker> rocket,
                                          double delayTime);
    // The unit vector from the spawn point to the direction point.
    glm::vec2 LaunchDirection() const;
};

}  // namespace Fizzmoor::RocketWrangler
