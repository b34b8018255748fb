#pragma once

#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::Common {

// Settings of the two-player costume setup that costume pieces read: entry-animation timings,
// the gravity of a dropped piece and the punch-in sounds.
struct CostumeSetupConfig {
    float scaleInDuration = 0.2f;
    float punchDuration = 0.5f;
    int punchVibrato = 30;
    float fadeInDuration = 0.5f;
    float gravityWhenDetectionDropped = 20.0f;
    std::shared_ptr<engine::AudioClip> punchInStartSFX;
    std::shared_ptr<engine::AudioClip> punchInCompleteSFX;
};

}  // namespace Fizzmoor::Common
