#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace Lumo {

// Target process-frame size of the video source.
class FrameProviderConfig {
public:
    // (width, height)
    glm::vec2 frameSize{640.0f, 360.0f};

    static const std::vector<glm::vec2> presetFrameSizes;

    // The preset after the one equal to frameSize (wrapping); the first when none is equal.
    void SetProcessFrameSizeToNext();
};

}  // namespace Lumo
