#pragma once

#include "buildingblocks/beatkit/AudioBeatBasedChanger.h"

#include <cstdint>
#include <vector>

namespace Rhythm {

// Pulses a colour it holds (`color`) and pushes every change to its targets through OnSetColor:
// to a random beat colour on each beat, back toward restColor between beats (pushed every
// resting frame).
class AudioBeatBasedSetColorChanger : public AudioBeatBasedChanger {
public:
    float timeToBeat = 0.25f;
    float restSmoothTime = 1.0f;
    std::vector<glm::vec4> beatColors;
    glm::vec4 restColor{1.0f};
    int32_t randomIndex = 0;
    // The colour it holds now.
    glm::vec4 color{1.0f};

    // Stores `value`, then OnSetColor.
    void SetColor(const glm::vec4& value) {
        color = value;
        OnSetColor();
    }
    const glm::vec4& GetColor() const { return color; }
    glm::vec4 RandomColor() { return PickBeatColor(beatColors, randomIndex); }

    void OnBeat() override;
    // Pushes `color` to the targets.
    virtual void OnSetColor() = 0;

    void OnFrame() override;
};

}  // namespace Rhythm
