#pragma once

#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "engine/video/tests/TestVideo.h"

namespace Lumo::testing {

// Encodes the RGBA pictures (all of one size) as a lossless clip at `fps` into the temp folder;
// returns its path (removed when the process ends), empty on failure.
inline std::string WriteClip(const std::string& name, const std::vector<cv::Mat>& pictures, int fps = 10) {
    if (pictures.empty()) return {};
    auto rows = [&](size_t i) {
        return engine::testing::RgbaRows{pictures[i].data, static_cast<int>(pictures[i].step[0])};
    };
    return engine::testing::WriteTestClip("frames_" + name, pictures[0].cols, pictures[0].rows, pictures.size(),
                                          rows, fps);
}

}  // namespace Lumo::testing
