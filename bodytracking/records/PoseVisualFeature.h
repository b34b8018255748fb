#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace Lumo {

// Colour signature of a person: 13 RGB triples sampled along the torso (pose measurements fill it).
class PoseVisualFeature {
public:
    static constexpr int poseVisualFeatureNumSegments = 2;
    static constexpr int poseVisualFeatureSegmentLength = 6;
    static constexpr int poseVisualFeatureColorChannelNum = 3;
    static constexpr int poseVisualFeatureLength = 39;

    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(poseVisualFeatureLength, 0);

    static double ColorSimilarityScore(glm::vec3 color1, glm::vec3 color2, double sigma);
    // 1 for identical signatures' best case, lower as colours differ; 2147483647.0 when the
    // lengths differ (logged).
    double ComputeDistanceScore(const PoseVisualFeature& other, double colorScoreSumSigma) const;
};

}  // namespace Lumo
