#pragma once

#include <cstdint>
#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::NailedIt {

// How a merged hammer ends: by itself after superHammerDuration (or earlier when the hands part),
// or only when the hands part.
enum class HammerMergingBehaviour { Time = 0, Separation = 1 };

// The nail game's settings asset. The defaults are those of a new asset; the scene holds the
// shipped values.
struct NailedItGameConfig {
    int32_t gameDuration = 60;
    int32_t numberOfPlayers = 2;
    bool enableMergeHammers = false;
    HammerMergingBehaviour mergingBehaviour = HammerMergingBehaviour::Time;
    float superHammerDuration = 3.0f;  // seconds a merged hammer lasts in Time mode
    float velocityDifferenceToPreventMerge = 0.35f;
    float hammerDistanceFor2Points = 0.4f;  // swing height (world units) from which a hit counts double
    int32_t numberOfNails = 3;              // per row; the game ends when this many are finished
    int32_t numberOfHitsToSet = 10;         // full travel of a nail in hits; finished at half of it
    int32_t onHitBothHandsMultiplier = 3;
    float maxYOffset = 0.0f;    // top of a nail's travel, relative to its placed position
    float minYOffset = -4.86f;  // bottom of a nail's travel
    float minimumNegativeYVelocityForHit = -0.54f;  // a hammer's vertical velocity must be at most this
    float nailHitCooldown = 0.1f;                   // seconds between two counted hits on one nail
    float timeToStayToBeginHammerMerge = 0.2f;
    float timeSeparatedToEndMerge = 0.1f;
    std::shared_ptr<engine::AudioClip> nailHitSfx;
    std::shared_ptr<engine::AudioClip> nailFullyHammeredSfx;
    std::shared_ptr<engine::AudioClip> hammerMergeSfx;
    std::shared_ptr<engine::AudioClip> hammerUnmergeSfx;
};

}  // namespace Fizzmoor::NailedIt
