/*
 * Fires rockets at one player's body points and takes the points back when the rockets are done.
 * SpawnAttacker fills a config from the elapsed time, has the cannon make the rocket and hooks up
 * its listeners; both listeners end in ReturnNodeAndAttackerBackToPool, which undoes the
 * bookkeeping of the spawn. A hit also sends a score change of -1.
 */
#include "minigames/vovivovivovize/RocketAttackerSpawnManager.h"

#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Fizzmoor::RocketWrangler {

const RocketWranglerGameConfig& RocketAttackerSpawnManager::Config() const {
    static const RocketWranglerGameConfig defaults;
    // Without a settings asset the built-in defaults apply, so callers need no null check.
    return gameConfig ? *gameConfig : defaults;
}

void RocketAttackerSpawnManager::StartSpawn(int playerIndex, Fizzmoor::Common::PoseFollower* follower,
                                            std::vector<engine::Prefab> templates) {
    PoseNodeAttackerSpawnManager::StartSpawn(
        playerIndex, follower, std::move(templates), [this] { return NextSpawnTimeDelegate(); }, Config().normalNodeKeys,
        Config().hardNodeKeys, true);
}

// Grows evenly with time: with the defaults, 22.5 s into a 45 s game gives 3 + 2 * 0.5 = 4 s.
float RocketAttackerSpawnManager::NextSpawnTimeDelegate() const { return Config().SpawnInterval(elapsedGameTime); }

RocketAttacker* RocketAttackerSpawnManager::SpawnAttacker(int player, Key nodeToAttackKey,
                                                          engine::GameObject& nodeToAttackObject, int attackerTemplateIndex,
                                                          const std::set<Key>&) {
    CannonBehaviour* gun = cannon.get();
    if (!gun || attackerTemplateIndex < 0 || attackerTemplateIndex >= static_cast<int>(attackerTemplates.size())) {
        engine::LogError("RocketAttackerSpawnManager: no cannon or rocket template to fire");
        return nullptr;
    }
    RocketAttacker::RocketAttackerConfig config;
    config.playerIndex = player;
    config.targetNodeKey = nodeToAttackKey;
    config.attackerTemplateIndex = attackerTemplateIndex;
    config.target = &nodeToAttackObject;
    config.velocity = Config().RocketVelocity(elapsedGameTime);
    config.velocityAttributionTick = Config().rocketVelocityAttributionTick;
    // The rocket's life span equals the spawn interval at the moment of firing, and it stays fixed
    // for that rocket.
    config.lifespan = NextSpawnTimeDelegate();
    RocketAttacker* rocket = gun->SpawnRocket(attackerTemplates[static_cast<size_t>(attackerTemplateIndex)], config);
    if (!rocket) return nullptr;
    rocket->SetConfig(config);
    // The listeners hold a Ref instead of a bare pointer, so a rocket that outlives this spawner
    // finds it gone and does nothing.
    engine::Ref<RocketAttackerSpawnManager> self(this);
    rocket->rocketExpiredListener = [self](RocketAttacker& r, const RocketAttacker::RocketAttackerConfig& c) {
        if (self) self->HandleRocketExpired(r, c);
    };
    rocket->rocketHitTargetListener = [self](RocketAttacker& r, const RocketAttacker::RocketAttackerConfig& c, glm::vec2 at) {
        if (self) self->HandleRocketHitTarget(r, c, at);
    };
    // Counted only once a rocket exists; the failed returns above leave the count alone.
    currentObjectsOnPlayer += 1;
    return rocket;
}

void RocketAttackerSpawnManager::HandleRocketExpired(RocketAttacker& rocket, const RocketAttacker::RocketAttackerConfig& config) {
    // Both listeners go, so this rocket cannot hand its point back a second time.
    rocket.rocketExpiredListener = nullptr;
    rocket.rocketHitTargetListener = nullptr;
    ReturnNodeAndAttackerBackToPool(config);
}

void RocketAttackerSpawnManager::HandleRocketHitTarget(RocketAttacker& rocket, const RocketAttacker::RocketAttackerConfig& config,
                                                       glm::vec2 position) {
    rocket.rocketExpiredListener = nullptr;
    rocket.rocketHitTargetListener = nullptr;
    // The point is returned before the score is reported, because the report may take the last
    // life and end the game.
    ReturnNodeAndAttackerBackToPool(config);
    if (scoreChanged) scoreChanged({config.playerIndex, -1, glm::vec3(position, 0.0f)});
}

void RocketAttackerSpawnManager::ReturnNodeAndAttackerBackToPool(const RocketAttacker::RocketAttackerConfig& config) {
    currentObjectsOnPlayer -= 1;
    ReturnPoseNodeKeyToAvailablePool(config.targetNodeKey);
    ReturnAttackerTemplateIndexToAvailablePool(config.attackerTemplateIndex);
    // With the last rocket gone the next spawn is due now rather than after the rest of the
    // interval, unless spawning has stopped.
    if (currentObjectsOnPlayer <= 0 && !spawnStopped) nextSpawnTime = engine::Time::time();
}

}  // namespace Fizzmoor::RocketWrangler
