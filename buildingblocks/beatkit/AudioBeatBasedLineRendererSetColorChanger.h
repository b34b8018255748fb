#pragma once

#include "buildingblocks/beatkit/AudioBeatBasedSetColorChanger.h"
#include "engine/render/LineRenderer.h"

#include <vector>

namespace Rhythm {

// Pulses the start and end colours of a list of line renderers.
class AudioBeatBasedLineRendererSetColorChanger : public AudioBeatBasedSetColorChanger {
public:
    std::vector<engine::Ref<engine::LineRenderer>> lineRenderers;

    void OnSetColor() override {
        const engine::Color value(color.r, color.g, color.b, color.a);
        for (const auto& line : lineRenderers) {
            if (!line) continue;
            line->startColor = value;
            line->endColor = value;
        }
    }
};

}  // namespace Rhythm
