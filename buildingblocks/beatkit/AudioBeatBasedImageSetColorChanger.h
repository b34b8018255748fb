#pragma once

#include "buildingblocks/beatkit/AudioBeatBasedSetColorChanger.h"
#include "engine/ui/Image.h"

#include <vector>

namespace Rhythm {

// Pulses the colour of a list of UI images.
class AudioBeatBasedImageSetColorChanger : public AudioBeatBasedSetColorChanger {
public:
    std::vector<engine::Ref<engine::ui::Image>> images;

    // Every image still alive takes `color`.
    void OnSetColor() override {
        for (const auto& image : images) {
            if (image) image->SetColor(color);
        }
    }
};

}  // namespace Rhythm
