#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/detection/CvDetector.h"
#include "bodytracking/records/Pose.h"
#include "engine/reactive/Subscription.h"

namespace Lumo {

class CvDetectionManager;
class PoseDetection;

// Estimates how much one player has moved: per watched node it sums the node's movement between
// consecutive poses in inches, weighting upward, downward and sideways movement differently, and
// rejects implausible jumps and left/right swaps of the detector. Times are the engine's
// fixed-step clock. Main thread, inside the manager's pose event (before post-processing).
class ExerciseCalculator : public CvDetector {
public:
    struct NodeExerciseComputationConfig {
        int32_t nodeIndex = 0;
        // The mirror node the detector may confuse with this one; -1 for none.
        int32_t flippingNodeIndex = -1;
        float upFactor = 4;
        float downFactor = 1;
        float horizontalFactor = 2;
    };

    struct NodeExerciseValue {
        float upValue = 0;
        float downValue = 0;
        float horizontalValue = 0;

        void Add(const NodeExerciseValue& other) {
            upValue += other.upValue;
            downValue += other.downValue;
            horizontalValue += other.horizontalValue;
        }
        float Total() const { return upValue + downValue + horizontalValue; }
    };

    static constexpr float flippingCheckTriggerThresholdInInches = 15;
    static constexpr float flippingCaseJudgementThresholdInInches = 6;
    static constexpr float nodeMovementTimeDiffThresholdInSeconds = 0.5f;
    static constexpr float maxPossibleChestMovementThresholdInInches = 12;
    static constexpr float maxPossibleNodeMovementThresholdInInches = 40;

    bool autoStart = false;
    CvDetectionManager* cvDetectionManager = nullptr;
    int32_t playerIndex = 0;
    float exerciseValueToCaloriesConversionRate = 0;
    std::vector<NodeExerciseComputationConfig> configs;
    float lineScalerForDebugDrawing = 1;

    bool started = false;
    std::shared_ptr<Pose> lastPose;
    float lastPoseTimestamp = 0;
    std::map<int32_t, NodeExerciseValue> curNodeExerciseValueByNodeIndex;
    std::map<int32_t, NodeExerciseValue> accumulatedNodeExerciseValueByNodeIndex;

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;
    void DrawOnDebugFrame(cv::Mat& frame) override;

    void StartRunning() { started = true; }
    void StopRunning() { started = false; }
    void Reset();
    float GetTotalCalories() const;
    float ComputeTotalExerciseValue() const;
    const std::map<int32_t, NodeExerciseValue>& GetAccumulatedNodeExerciseValueByNodeIndex() const {
        return accumulatedNodeExerciseValueByNodeIndex;
    }

    void HandlePoseDetection(const PoseDetection& poseDetection);
    static bool IsChestNodeMovementPossible(const Pose& prevPose, const Pose& curPose, float pixelPerInch);
    // Inches, image axes (y down); zero for a movement taken for noise.
    static glm::vec2 ComputeValidMovementVectorForPoseNodeWithFlippingNoiseHandling(int32_t nodeIndex, const Pose& prevPose,
                                                                                   const Pose& curPose, float pixelPerInch,
                                                                                   int32_t potentialFlippingNodeIndex);
    static float ComputeUpExerciseValue(glm::vec2 movementVector, float upFactor);
    static float ComputeDownExerciseValue(glm::vec2 movementVector, float downFactor);
    static float ComputeHorizontalExerciseValue(glm::vec2 movementVector, float horizontalFactor);
    void ComputeAndUpdateExerciseValue(const Pose& prevPose, const Pose& curPose, float timeDiff, float pixelPerInch);

private:
    engine::Subscription subscription_;
};

}  // namespace Lumo
