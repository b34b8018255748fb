#pragma once

#include "buildingblocks/beatkit/AudioBeatBasedSetColorChanger.h"
#include "engine/ui/ProceduralImage.h"

#include <vector>

namespace Rhythm {

// Pulses the colour of a list of procedural shapes.
class AudioBeatBasedMpImageSetColorChanger : public AudioBeatBasedSetColorChanger {
public:
    std::vector<engine::Ref<engine::ui::ProceduralImage>> mpImages;

    void OnSetColor() override {
        for (const auto& shape : mpImages) {
            if (shape) shape->SetColor(color);
        }
    }
};

}  // namespace Rhythm
