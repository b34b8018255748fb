/*
 * Declares a stateless generator that turns one set of options into a flat list of anchors. A palm
 * network's outputs are matched to anchors by position in that list, so its order matters as much
 * as its contents.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "bodytracking/hands/SsdAnchor.h"

namespace Lumo {

// The SSD anchor grid of the palm networks.
struct SsdAnchorsCalculator {
    struct Options {
        std::int32_t inputSizeWidth = 0;
        std::int32_t inputSizeHeight = 0;
        float minScale = 0;
        float maxScale = 0;
        // With 0.5 an anchor sits in the middle of its grid cell: at stride 8, cell 6 has its
        // centre at 6.5 x 8 = 52 input pixels.
        float anchorOffsetX = 0.5f;
        float anchorOffsetY = 0.5f;
        std::int32_t numLayers = 0;
        std::vector<std::int32_t> featureMapWidth;
        std::vector<std::int32_t> featureMapHeight;
        std::vector<std::int32_t> strides;
        std::vector<float> aspectRatios;
        bool reduceBoxesInLowestLayer = false;
        float interpolatedScaleAspectRatio = 1.0f;
        bool fixedAnchorSize = false;
    };

    static std::vector<SsdAnchor> Generate(const Options& options);
    static float CalculateScale(float minScale, float maxScale, int strideIndex, int numStrides);
};

}  // namespace Lumo
