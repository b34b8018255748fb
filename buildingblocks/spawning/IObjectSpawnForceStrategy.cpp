/*
 * Supplies the starting push of a spawned object, either fixed or random, from its spawn
 * configuration alone; the spawn position and its index are ignored.
 */
#include "buildingblocks/spawning/IObjectSpawnForceStrategy.h"

#include "buildingblocks/spawning/SpawnObjectConfig.h"
#include "engine/base/Random.h"

namespace Fizzmoor::Common {

glm::vec3 ConstantSpawnForceStrategy::CalculateInitialForce(const SpawnObjectConfig& config, engine::GameObject&, int) {
    return config.constantSpawnForce;
}

glm::vec3 RandomSpawnForceStrategy::CalculateInitialForce(const SpawnObjectConfig& config, engine::GameObject&, int) {
    glm::vec3 force;
    // Each axis takes one draw, so reordering these lines would change the forces of a seeded run.
    force.x = engine::Random::Range(config.randomSpawnForceLowerBound.x, config.randomSpawnForceUpperBound.x);
    force.y = engine::Random::Range(config.randomSpawnForceLowerBound.y, config.randomSpawnForceUpperBound.y);
    force.z = engine::Random::Range(config.randomSpawnForceLowerBound.z, config.randomSpawnForceUpperBound.z);
    return force;
}

}  // namespace Fizzmoor::Common
