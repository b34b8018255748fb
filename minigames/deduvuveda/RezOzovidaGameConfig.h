#pragma once

#include "engine/core/Prefab.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class AudioClip;
class Sprite;
}  // namespace engine

namespace Fizzmoor::RezOzovida {

// The game's settings asset: block count and strength, damage thresholds, pictures and sounds.
// The defaults are those of a new asset; the scene holds the shipped values.
struct RezOzovidaGameConfig {
    int32_t iceBlockCount = 6;     // per player
    int32_t iceHitPoints = 5;      // of every block
    float highDamageThreshold = 5.0f;  // normal impulse (N*s) above which a contact does 2 damage
    float lowDamageThreshold = 0.1f;   // above which (and not above the high one) it does 1
    std::optional<engine::Prefab> targetExplosionTemplate;  // made where a block is destroyed
    std::vector<std::shared_ptr<engine::Sprite>> iceSprites;  // intact first, most broken last
    int32_t numberOfPlayers = 2;
    std::shared_ptr<engine::AudioClip> scoreSfx;    // a hit that leaves the block standing
    std::shared_ptr<engine::AudioClip> destroySfx;  // a block destroyed
};

}  // namespace Fizzmoor::RezOzovida
