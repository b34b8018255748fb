/*
 * Steps the target size through three presets, from 640 x 360 to 270 x 360 to 360 x 360 and round
 * again, matching by exact equality.
 */
#include "bodytracking/frames/FrameProviderConfig.h"

namespace Lumo {

const std::vector<glm::vec2> FrameProviderConfig::presetFrameSizes = {{640.0f, 360.0f}, {270.0f, 360.0f}, {360.0f, 360.0f}};

void FrameProviderConfig::SetProcessFrameSizeToNext() {
    for (size_t i = 0; i < presetFrameSizes.size(); ++i) {
        if (presetFrameSizes[i] == frameSize) {
            frameSize = presetFrameSizes[(i + 1) % presetFrameSizes.size()];
            return;
        }
    }
    frameSize = presetFrameSizes.front();
}

}  // namespace Lumo
