/*
 * Aligns one component's offsets with the target's and scores what difference remains. The calls
 * build on each other: FixRotationAndScale changes the input in place, then
 * PoseDistanceToPercentage takes the mean direction distance from WeightedConfidenceMatching and
 * turns it into a percentage. Offsets are treated as complex numbers, so a single factor holds
 * both turn and scale.
 */
#include "buildingblocks/posecompare/PoseComparisonUtils.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace Fizzmoor::Common {

namespace {

// Unit direction in double precision; (0, 0) for a near-zero or not-a-number vector.
void Direction(const glm::vec2& v, double& x, double& y) {
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    // Written as a negated test so that a not-a-number length, for which every comparison is
    // false, also ends up here.
    if (!(length > 0.00001)) {
        x = 0.0;
        y = 0.0;
        return;
    }
    x = v.x / length;
    y = v.y / length;
}

}  // namespace

void PoseComparisonUtils::FixRotationAndScale(const std::vector<float>& weights, std::vector<glm::vec2>& inputCoordinates,
                                              const std::vector<glm::vec2>& targetCoordinates, double graceLevel) {
    std::complex<double> z(0.0, 0.0);
    double s = 0.0;
    const size_t count = std::min({weights.size(), inputCoordinates.size(), targetCoordinates.size()});
    for (size_t i = 0; i < count; ++i) {
        const std::complex<double> a(inputCoordinates[i].x, inputCoordinates[i].y);
        const std::complex<double> t(targetCoordinates[i].x, targetCoordinates[i].y);
        // The angle of conj(a) * t is the turn from input to target, so the sum's angle is the
        // best common turn, with longer offsets counting more.
        z += static_cast<double>(weights[i]) * std::conj(a) * t;
        s += static_cast<double>(weights[i]) * std::norm(a);
    }
    // Leaves before the division by s below; Direction later reads these offsets as (0, 0).
    if (s == 0.0) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (glm::vec2& a : inputCoordinates) a = {nan, nan};
        return;
    }
    const double limit = graceLevel * originalRotationPhase;
    // For a = (1, 0), t = (0, 2) and weight 1, z is 2i: scale 2, angle 90 degrees. At grace level
    // 1 the angle is cut to 10 degrees but the scale stays 2, giving about (1.97, 0.35).
    const double angle = std::clamp(std::arg(z), -limit, limit);
    const std::complex<double> factor = std::polar(std::abs(z) / s, angle);
    for (glm::vec2& a : inputCoordinates) {
        const std::complex<double> aligned = factor * std::complex<double>(a.x, a.y);
        a = {static_cast<float>(aligned.real()), static_cast<float>(aligned.imag())};
    }
}

double PoseComparisonUtils::WeightedConfidenceMatching(const std::vector<float>& weightedConfidences,
                                                       const std::vector<glm::vec2>& inputCoordinates,
                                                       const std::vector<glm::vec2>& targetCoordinates) {
    double sum = 0.0;
    double weightSum = 0.0;
    const size_t count = std::min({weightedConfidences.size(), inputCoordinates.size(), targetCoordinates.size()});
    for (size_t i = 0; i < count; ++i) {
        double ux, uy, vx, vy;
        Direction(inputCoordinates[i], ux, uy);
        Direction(targetCoordinates[i], vx, vy);
        const double w = weightedConfidences[i];
        // Unit directions lie 2 * sin(angle / 2) apart: about 0.174 at 10 degrees, 1 at 60 and 2
        // when opposite. A (0, 0) direction is 1 away from any real one.
        sum += w * std::hypot(ux - vx, uy - vy);
        weightSum += w;
    }
    if (weightSum == 0.0) return std::numeric_limits<double>::quiet_NaN();
    return sum / weightSum;
}

double PoseComparisonUtils::PoseDistanceToPercentage(const std::vector<float>& weightedConfidence,
                                                     const std::vector<glm::vec2>& inputCoordinates,
                                                     const std::vector<glm::vec2>& targetCoordinates) {
    // A mean distance of 0.174 gives about 82.6; from 1 upward, such as all members 60 degrees
    // off, the result is 0.
    const double similarity =
        100.0 * (1.0 - WeightedConfidenceMatching(weightedConfidence, inputCoordinates, targetCoordinates));
    return similarity > 0.0 ? similarity : 0.0;  // also 0 for not-a-number
}

}  // namespace Fizzmoor::Common
