/*
 * Fires a rocket in two stages. SpawnRocket creates and configures it at once, starts the launch
 * effects and returns it, while EnableRocketSprite continues as a detached task that waits, then
 * shows the rocket and pushes it. Callers therefore receive a rocket that has not yet been
 * launched.
 */
#include "minigames/vovivovivovize/CannonBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <glm/geometric.hpp>

namespace Fizzmoor::RocketWrangler {

// Works in x and y only, so (3, 4) becomes (0.6, 0.8). Missing or coinciding points give the zero
// vector, which avoids a division by zero and makes the push zero.
glm::vec2 CannonBehaviour::LaunchDirection() const {
    if (!rocketSpawnPosition || !rocketDirectionPosition) return {0.0f, 0.0f};
    const glm::vec3 from = rocketSpawnPosition->transform().position();
    const glm::vec3 to = rocketDirectionPosition->transform().position();
    const glm::vec2 d(to.x - from.x, to.y - from.y);
    const float length = glm::length(d);
    return length > 0.0f ? d / length : glm::vec2(0.0f);
}

RocketAttacker* CannonBehaviour::SpawnRocket(const engine::Prefab& rocketTemplate,
                                             const RocketAttacker::RocketAttackerConfig& config) {
    engine::GameObject* spawn = rocketSpawnPosition.get();
    engine::GameObject& object = spawn ? engine::Instantiate(rocketTemplate, spawn->transform().position(),
                                                             spawn->transform().rotation())
                                       : engine::Instantiate(rocketTemplate);
    RocketAttacker* rocket = object.GetComponent<RocketAttacker>();
    // The new object is destroyed again so that no stray copy stays in the scene; callers must
    // expect null.
    if (!rocket) {
        engine::LogError("CannonBehaviour: the rocket template has no RocketAttacker");
        engine::Destroy(&object);
        return nullptr;
    }
    rocket->SetConfig(config);
    if (engine::Animator* animator = anim.get()) animator->SetTrigger(kLaunchTrigger);
    if (engine::ParticleSystem* flash = fireEffect.get()) flash->Play();
    const double delay = gameConfig ? gameConfig->cannonFireDuration : RocketWranglerGameConfig{}.cannonFireDuration;
    EnableRocketSprite(config, rocket, delay).Forget("CannonBehaviour.EnableRocketSprite");
    return rocket;
}

// The rocket may be destroyed during the wait, so it is held as a Ref and looked up again
// afterwards. Direction and multiplier are also read after the wait, so the push follows the
// barrel's aim at that moment.
engine::Task<void> CannonBehaviour::EnableRocketSprite(RocketAttacker::RocketAttackerConfig, engine::Ref<RocketAttacker> rocket,
                                                       double delayTime) {
    co_await engine::Delay(delayTime, destroyCancellationToken());
    RocketAttacker* live = rocket.get();
    if (!live) co_return;
    live->EnableSpriteRenderer();
    auto* body = live->GetComponent<engine::Rigidbody2D>();
    if (!body) co_return;
    const float multiplier = gameConfig ? gameConfig->cannonLaunchSpeedMultiplier : 1.0f;
    const glm::vec3 at = live->bottomOfMissile ? live->bottomOfMissile->transform().position() : live->transform().position();
    body->AddForceAtPosition(LaunchDirection() * multiplier, {at.x, at.y}, engine::ForceMode2D::Impulse);
}

}  // namespace Fizzmoor::RocketWrangler
