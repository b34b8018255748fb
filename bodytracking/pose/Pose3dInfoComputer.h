#pragma once

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "bodytracking/records/History.h"
#include "bodytracking/records/PoseDetection.h"

namespace Lumo {

// Pinhole depth of one player's torso and arms, in pixels (metres times the focal length in
// pixels), written into the detection's own nodes. Main thread, before the detection is raised.
class Pose3dInfoComputer {
public:
    enum class Algorithm { UseLengthPrior = 0 };

    struct LengthPriorItem {
        std::int32_t startNodeIndex;
        std::int32_t endNodeIndex;
        float refSize;  // inches
        bool isForward;  // take the solution nearer to the camera
    };

    static constexpr double ppiTimeWindow = 1;

    Algorithm algorithm;
    std::int32_t playerIndex;
    History<double> ppiHistory{ppiTimeWindow};
    // Elbows before wrists, so a wrist starts from its elbow's new depth.
    std::array<LengthPriorItem, 4> lengthPriorItems = {{
        {2, 3, 11, true},
        {5, 6, 11, true},
        {3, 4, 9.5f, true},
        {6, 7, 9.5f, true},
    }};

    Pose3dInfoComputer(std::int32_t playerIndex, Algorithm algorithm) : algorithm(algorithm), playerIndex(playerIndex) {}

    // Throws std::out_of_range for an algorithm outside the enumeration.
    void ReceiveNewPoseDetection(const PoseDetection& poseDetection);
    void ComputeUsingLengthPrior(Pose& pose, glm::vec2 frameSize);

    // Width * 1500 / 1080.
    static float EstimateFocalLength(glm::vec2 frameSize);
    static float DepthOfPoseInMeters(float pixelPerInch, float estimateFocalLength);
    static float ComputeDepthInPixelsWithLengthPrior(const PoseNode& startNode, const PoseNode& targetNode, glm::vec2 frameSize,
        float lengthBetweenStartAndTargetInMeters, float estimatedFocalLength, bool isForward);
};

}  // namespace Lumo
