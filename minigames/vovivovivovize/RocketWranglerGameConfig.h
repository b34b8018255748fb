#pragma once

#include "gameruntime/definitions/CustomLabel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Fizzmoor::RocketWrangler {

// The rocket game's settings asset; the defaults are those of a new asset.
struct RocketWranglerGameConfig {
    using Key = Fizzmoor::Common::CustomLabel::Key;

    int32_t gameDuration = 45;  // seconds of the rule's countdown; also the time base of the ramps
    int32_t numberOfLives = 5;
    float rocketVelocityMinimum = 0.35f;  // homing impulse at the start of play
    float rocketVelocityMaximum = 0.5f;   // at gameDuration and later
    float rocketVelocityAttributionTick = 1.0f;  // seconds between homing steps
    float missileSpawnIntervalMinimum = 3.0f;    // spawn interval and rocket life span at the start
    float missileSpawnIntervalMaximum = 5.0f;    // at gameDuration and later
    std::vector<Key> normalNodeKeys{Key::RightWrist, Key::LeftWrist, Key::RightKnee, Key::LeftKnee};
    std::vector<Key> hardNodeKeys{Key::Nose, Key::Chest, Key::LeftShoulder, Key::RightShoulder, Key::RightEar, Key::LeftEar};
    float cannonFireDuration = 0.75f;  // seconds from the cannon's fire to the launch impulse
    float cannonLaunchSpeedMultiplier = 1.0f;

    // The fraction of the game elapsed after `elapsed` seconds, 0..1.
    float Fraction(float elapsed) const {
        return gameDuration > 0 ? std::clamp(elapsed / static_cast<float>(gameDuration), 0.0f, 1.0f) : 1.0f;
    }
    float SpawnInterval(float elapsed) const {
        return missileSpawnIntervalMinimum + (missileSpawnIntervalMaximum - missileSpawnIntervalMinimum) * Fraction(elapsed);
    }
    float RocketVelocity(float elapsed) const {
        return rocketVelocityMinimum + (rocketVelocityMaximum - rocketVelocityMinimum) * Fraction(elapsed);
    }
};

}  // namespace Fizzmoor::RocketWrangler
