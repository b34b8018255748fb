#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// One decoded picture: tightly packed RGBA, 4 bytes per pixel, rows top to bottom.
struct VideoFrame {
    int width = 0;
    int height = 0;
    // 0-based position in the clip.
    int64_t index = 0;
    // Seconds from the clip's start.
    double time = 0.0;
    std::vector<uint8_t> rgba;
};

}  // namespace engine
