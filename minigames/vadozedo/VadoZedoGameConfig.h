#pragma once

#include "buildingblocks/spawning/IntervalCurve.h"
#include "engine/core/Prefab.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::VadoZedo {

// The game's settings asset; the defaults are those of a new asset.
struct VadoZedoGameConfig {
    int32_t gameDuration = 45;  // seconds; the throwers read their spawn curve over this span
    int32_t numberOfPlayers = 2;
    int32_t startingLives = 5;
    Fizzmoor::Common::IntervalCurve spawnRateCurve;  // seconds to the next throw by game progress
    std::vector<engine::Prefab> attackerTemplates;   // objects with a NestAttacker; one drawn per throw
    float initialVelocityMagnitude = 10.8f;
    float initialVelocityRandomRange = 2.7f;
    float initialTorque = 0.54f;
    std::shared_ptr<engine::AudioClip> nestHitSound;
    std::shared_ptr<engine::AudioClip> nestDestroyedSound;
    // By player index; made as a child of a nest where it is destroyed.
    std::vector<std::optional<engine::Prefab>> nestDestroyedAnimationTemplates;
    float nestDestructionDuration = 3.0f;
};

}  // namespace Fizzmoor::VadoZedo
