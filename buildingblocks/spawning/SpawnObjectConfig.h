#pragma once

#include "engine/core/Prefab.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

enum class SpawnForceStrategyType : int32_t { None = 0, Constant = 1, Random = 2, Template = 3 };

// One spawnable object of a spawn manager.
struct SpawnObjectConfig {
    engine::Prefab spawnObject;
    // Labels added to the new object.
    std::vector<ObjectLabel::Key> keysToAttach;
    // Spawn a replacement when the object is returned to the pool.
    bool shouldSpawnAfterReturnedToPool = false;
    SpawnForceStrategyType spawnForceStrategyType = SpawnForceStrategyType::None;
    glm::vec3 constantSpawnForce{0.0f};
    glm::vec3 randomSpawnForceLowerBound{0.0f};
    glm::vec3 randomSpawnForceUpperBound{0.0f};
    // Bounds of a random spin (torque); both must be non-zero for a spin.
    float randomRotationForceLowerBound = 0.0f;
    float randomRotationForceUpperBound = 0.0f;
    // Template: its instance carries a component implementing IObjectSpawnForceStrategy.
    engine::Prefab templateSpawnForceStrategy;
};

}  // namespace Fizzmoor::Common
