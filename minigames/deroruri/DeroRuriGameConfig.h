#pragma once

#include <cstdint>

namespace Fizzmoor::DeroRuri {

// The game's settings asset; the defaults are those of a new asset.
struct DeroRuriGameConfig {
    int32_t gameDuration = 60;  // not read by the game
    float spawnInterval = 5.0f;  // seconds between two fish of one launcher
    float initialVelocity = 5.4f;
    float initialVelocityDelta = 0.54f;
    float stunDuration = 3.0f;
    float fishRotationSpeed = 40.0f;  // degrees per second
    float fishTimeSlowScale = 0.25f;
    float minimumTotalImpulseToTriggerAttackingState = 0.1f;
    float pointsForFishSlap = 10.0f;
    float stunnedMultiplier = 0.5f;
    int32_t pointsForHitByFish = -20;
};

}  // namespace Fizzmoor::DeroRuri
