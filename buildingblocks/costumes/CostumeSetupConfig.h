#pragma once

#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::Common {

// Settings of the two-player costume setup, shared by the player containers, the hint controllers
// and the costume pieces: detection windows, hint and dressing delays, entry-animation timings,
// the gravity of a dropped piece and the punch-in sounds. Seconds of scaled game time.
struct CostumeSetupConfig {
    float delayBeforeSilhouetteAndTag = 2.0f;
    float nSecondsToConsiderDetected = 0.15f;
    float timeCushionToActivateBothPlayers = 3.0f;
    float delayBeforeHintAppear = 5.0f;
    float initialCostumeDelay = 0.25f;
    float delayBetweenCostumeParts = 1.5f;
    float scaleInDuration = 0.2f;
    float punchDuration = 0.5f;
    int punchVibrato = 30;
    float fadeInDuration = 0.5f;
    float gravityWhenDetectionDropped = 20.0f;
    std::shared_ptr<engine::AudioClip> punchInStartSFX;
    std::shared_ptr<engine::AudioClip> punchInCompleteSFX;
};

}  // namespace Fizzmoor::Common
