#pragma once

#include "buildingblocks/beatkit/AudioBeatBasedChanger.h"

namespace Rhythm {

// Pulses the local scale of its own object: to beatScale on each beat, back toward restScale
// between beats.
class AudioBeatBasedScaleChanger : public AudioBeatBasedChanger {
public:
    // Seconds from the scale of the beat's moment to beatScale.
    float timeToBeat = 0.25f;
    // Rate of the ease back to restScale (per second).
    float restSmoothTime = 1.0f;
    glm::vec3 beatScale{1.2f};
    glm::vec3 restScale{1.0f};

    void OnBeat() override;
    void OnFrame() override;
};

}  // namespace Rhythm
