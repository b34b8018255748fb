#pragma once

#include <vector>

namespace platform::nn {

// A float tensor of the alternative runtime: batch, height, width, channels, data in that order.
struct AltRuntimeTensor {
    int batch = 1;
    int height = 0;
    int width = 0;
    int channels = 0;
    std::vector<float> data;
};

}  // namespace platform::nn
