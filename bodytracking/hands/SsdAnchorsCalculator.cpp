/*
 * Generates the anchor grid of an SSD network from its strides and scales. Generate merges
 * consecutive layers of equal stride into one grid, collects their ratios and scales, with
 * CalculateScale spreading the scales over the strides, and then emits the anchors cell by cell.
 * Users match anchors to network rows by index, so the order of the output matters as much as its
 * values.
 */
#include "bodytracking/hands/SsdAnchorsCalculator.h"

#include <cmath>
#include <functional>

#include <fmt/format.h>

namespace Lumo {

std::size_t SsdAnchor::Hash() const {
    const std::hash<float> h;
    return h(x) ^ (h(y) << 2) ^ (h(width) >> 2) ^ (h(height) >> 1);
}

std::string SsdAnchor::ToString() const {
    return fmt::format("({},{},{},{})", x, y, width, height);
}

float SsdAnchorsCalculator::CalculateScale(float minScale, float maxScale, int strideIndex, int numStrides) {
    // A single stride has no range to spread over and would divide by zero below; it gets the
    // middle scale.
    if (numStrides <= 1) return (minScale + maxScale) * 0.5f;
    return minScale + (maxScale - minScale) * static_cast<float>(strideIndex) / static_cast<float>(numStrides - 1);
}

std::vector<SsdAnchor> SsdAnchorsCalculator::Generate(const Options& options) {
    std::vector<SsdAnchor> anchors;
    const int numStrides = static_cast<int>(options.strides.size());
    const int layers = std::min<int>(options.numLayers, numStrides);
    int layer = 0;
    while (layer < layers) {
        const int first = layer;
        std::vector<float> ratios;
        std::vector<float> scales;
        // Strides {8, 16, 16, 16} with two anchors per layer form two groups: one with 2 anchors
        // per cell, one with 6. Equal strides that are not adjacent stay separate.
        for (; layer < layers && options.strides[layer] == options.strides[first]; ++layer) {
            const float scale = CalculateScale(options.minScale, options.maxScale, layer, numStrides);
            if (layer == 0 && options.reduceBoxesInLowestLayer) {
                ratios.insert(ratios.end(), {1.0f, 2.0f, 0.5f});
                scales.insert(scales.end(), {0.1f, scale, scale});
                // The lowest layer then has exactly these three boxes, without the configured
                // ratios or the interpolated one.
                continue;
            }
            for (float ratio : options.aspectRatios) {
                ratios.push_back(ratio);
                scales.push_back(scale);
            }
            if (options.interpolatedScaleAspectRatio > 0) {
                // The last layer has no following scale, so 1.0, the full input, stands in for it.
                const float next = layer == numStrides - 1 ? 1.0f
                                                           : CalculateScale(options.minScale, options.maxScale, layer + 1, numStrides);
                ratios.push_back(options.interpolatedScaleAspectRatio);
                scales.push_back(std::sqrt(scale * next));
            }
        }
        int rows, cols;
        // Explicit map sizes take precedence over strides and are indexed by layer, so they need
        // an entry for the first layer of each group.
        if (!options.featureMapHeight.empty() && !options.featureMapWidth.empty()) {
            rows = options.featureMapHeight[first];
            cols = options.featureMapWidth[first];
        } else {
            const float stride = static_cast<float>(options.strides[first]);
            // Rounding up gives a partly covered cell its own anchors: 100 pixels at stride 16
            // make 7 cells.
            rows = static_cast<int>(std::ceil(options.inputSizeHeight / stride));
            cols = static_cast<int>(std::ceil(options.inputSizeWidth / stride));
        }
        // Row by row, then column, then all anchors of one cell together.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                for (std::size_t i = 0; i < ratios.size(); ++i) {
                    SsdAnchor anchor;
                    // With offset 0.5 this is the cell centre: cell 0 of 24 lies at about 0.021.
                    anchor.x = (x + options.anchorOffsetX) / cols;
                    anchor.y = (y + options.anchorOffsetY) / rows;
                    if (options.fixedAnchorSize) {
                        anchor.width = 1;
                        anchor.height = 1;
                    } else {
                        // Width over height equals the ratio, while the area stays the squared
                        // scale.
                        const float ratioSqrt = std::sqrt(ratios[i]);
                        anchor.width = scales[i] * ratioSqrt;
                        anchor.height = scales[i] / ratioSqrt;
                    }
                    anchors.push_back(anchor);
                }
    }
    return anchors;
}

}  // namespace Lumo
