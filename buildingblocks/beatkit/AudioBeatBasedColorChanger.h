#pragma once

#include "buildingblocks/beatkit/AudioBeatBasedChanger.h"
#include "engine/ui/Image.h"

#include <cstdint>
#include <vector>

namespace Rhythm {

// Pulses the colour of the UI image on its own object: to a random beat colour on each beat,
// back toward restColor between beats.
class AudioBeatBasedColorChanger : public AudioBeatBasedChanger {
public:
    // Seconds from the colour of the beat's moment to the beat colour.
    float timeToBeat = 0.25f;
    // Rate of the ease back to restColor (per second).
    float restSmoothTime = 1.0f;
    std::vector<glm::vec4> beatColors;
    glm::vec4 restColor{1.0f};
    int32_t randomIndex = 0;
    // The image on the same object, looked up at start.
    engine::Ref<engine::ui::Image> image;

    glm::vec4 RandomColor() { return PickBeatColor(beatColors, randomIndex); }

    void OnBeat() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::ui::Image* Target();
};

}  // namespace Rhythm
