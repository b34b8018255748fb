#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace Fizzmoor::Common {

// The arithmetic of pose comparison on one body component: member offsets from the component's
// origin, candidate ("input") against reference ("target"), one weight per member.
class PoseComparisonUtils {
public:
    // 10 degrees in radians: one grace level of rotation.
    static constexpr double originalRotationPhase = 0.17453292519943295;

    // Turns and scales the input offsets in place onto the target's: the weighted least-squares
    // complex factor, its angle clamped to +-graceLevel x 10 degrees. With no weighted input
    // length (every weight 0 or every offset zero) the offsets become not-a-number.
    static void FixRotationAndScale(const std::vector<float>& weights, std::vector<glm::vec2>& inputCoordinates,
                                    const std::vector<glm::vec2>& targetCoordinates, double graceLevel);
    // Weighted mean distance between the unit directions of the offsets (0 to 2); a zero-length
    // or not-a-number offset has the direction (0, 0).
    static double WeightedConfidenceMatching(const std::vector<float>& weightedConfidences,
                                             const std::vector<glm::vec2>& inputCoordinates,
                                             const std::vector<glm::vec2>& targetCoordinates);
    // 100 x (1 - the weighted mean distance), never below 0; 0 when not a number.
    static double PoseDistanceToPercentage(const std::vector<float>& weightedConfidence,
                                           const std::vector<glm::vec2>& inputCoordinates,
                                           const std::vector<glm::vec2>& targetCoordinates);
};

}  // namespace Fizzmoor::Common
