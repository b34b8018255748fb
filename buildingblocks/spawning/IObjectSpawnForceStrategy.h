#pragma once

#include <glm/vec3.hpp>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

struct SpawnObjectConfig;

// Computes the initial push of a spawned object; x and y are used.
class IObjectSpawnForceStrategy {
public:
    virtual ~IObjectSpawnForceStrategy() = default;
    virtual glm::vec3 CalculateInitialForce(const SpawnObjectConfig& config, engine::GameObject& spawnPosition,
                                            int positionIndex) = 0;
};

// The configuration's constantSpawnForce.
class ConstantSpawnForceStrategy : public IObjectSpawnForceStrategy {
public:
    glm::vec3 CalculateInitialForce(const SpawnObjectConfig& config, engine::GameObject& spawnPosition,
                                    int positionIndex) override;
};

// Per axis uniform between the configuration's bounds, drawn x, y, z in that order.
class RandomSpawnForceStrategy : public IObjectSpawnForceStrategy {
public:
    glm::vec3 CalculateInitialForce(const SpawnObjectConfig& config, engine::GameObject& spawnPosition,
                                    int positionIndex) override;
};

}  // namespace Fizzmoor::Common
