/*
 * Scores how alike two colour signatures are: each RGB triple adds a Gaussian similarity of at
 * most 1, and the sum is squashed into the range from 0 towards 1.
 */
#include "bodytracking/records/PoseVisualFeature.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/base/Log.h"

namespace Lumo {

double PoseVisualFeature::ColorSimilarityScore(glm::vec3 color1, glm::vec3 color2, double sigma) {
    const double d = glm::distance(color1, color2);
    // The small term keeps a sigma of 0 from dividing by zero.
    const double r = d / (sigma + 1e-9);
    return std::exp(-0.5 * r * r);
}

double PoseVisualFeature::ComputeDistanceScore(const PoseVisualFeature& other, double colorScoreSumSigma) const {
    if (data.size() != other.data.size()) {
        engine::LogError("Feature length is unexpectedly different.");
        return 2147483647.0;
    }
    float sum = 0;
    // Testing i + 2 skips an incomplete last triple.
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
        const glm::vec3 a(data[i], data[i + 1], data[i + 2]);
        const glm::vec3 b(other.data[i], other.data[i + 1], other.data[i + 2]);
        sum += static_cast<float>(ColorSimilarityScore(a, b, 50));
    }
    // Thirteen identical triples with sigma 6 give r of about 2.17 and a score of about 0.904.
    const double r = sum / (colorScoreSumSigma + 1e-9);
    return 1 - std::exp(-0.5 * r * r);
}

}  // namespace Lumo
