#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/detection/CvDetector.h"
#include "bodytracking/records/History.h"
#include "bodytracking/records/Pose.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

namespace Lumo {

class CvDetectionManager;
class PoseDetection;

// One vigorous-motion result.
struct CrazyMotionDetection {
    float curEnergy = 0.0f;
    // Averaged over the energy window (half a second by default).
    float avgEnergy = 0.0f;
    // Repetitions counted on each axis in this frame: a run of at least the node's threshold in the
    // positive direction that ended.
    int32_t xReps = 0;
    int32_t yReps = 0;
};

// Measures how vigorously one player moves: each pose frame turns the displacement of the
// configured nodes into an energy relative to a reference size in inches, averages it over a short
// window and counts back-and-forth repetitions per axis. Results are raised on the main thread
// inside the manager's pose event, after each pose frame that holds the player with a usable scale.
class CrazyMotionDetector : public CvDetector {
public:
    struct NodeConfig {
        // A pose node index, 0..17.
        int32_t nodeIndex = 0;
        // The per-frame displacement, in inches, that counts as energy 1; must be above 0.
        float largeMotionReferenceSizeInInches = 1.0f;
        // The travel in one direction that makes a reversal count as a repetition.
        float directionChangeReferenceThresholdInInches = 2.0f;
    };

    static constexpr int kNumOfSamplesForComputingAvgPpi = 5;

    CvDetectionManager* cvDetectionManager = nullptr;
    int32_t playerIndex = 0;
    std::vector<NodeConfig> nodeConfigs;
    double energyHistoryTimeWindow = 0.5;
    double poseValidTimeWindow = 0.5;
    // Where the debug bar starts, in process-frame pixels.
    glm::vec2 debugDrawOrigin{0.0f, 0.0f};
    float debugDrawLengthScaler = 50.0f;
    // Raises a fixed test result every autoEventInterval seconds of the fixed-step clock.
    bool triggerAutoEvent = false;
    float autoEventInterval = 0.2f;

    engine::Event<const CrazyMotionDetection&> captureDetection;

    History<std::shared_ptr<Pose>> poseHistory{0.5};
    History<float> energyHistory{0.5};
    // Signed travel in inches in the current direction, per node.
    std::array<float, Pose::nodeNumber> accumulatedXChangeByNodeIndex{};
    std::array<float, Pose::nodeNumber> accumulatedYChangeByNodeIndex{};
    float lastAutoEventTime = 0.0f;
    float lastEnergyForDebugging = 0.0f;
    int32_t allXRepsForDebugging = 0;
    int32_t allYRepsForDebugging = 0;

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void DrawOnDebugFrame(cv::Mat& frame) override;

    void HandlePoseDetection(const PoseDetection& poseDetection);
    void ResetHistory();
    // False when the frame holds nothing to measure for the player.
    bool UpdateHistory(const PoseDetection& poseDetection);
    void DetectMotion();
    void TriggerAutoEventIfNeeded();
    void AnnounceDetection(const CrazyMotionDetection& detection);
    // Adds curChange to a run in the same direction (false); otherwise starts a new run with it and
    // returns whether the ended run reached the threshold.
    static bool UpdateAccumulatedChangeAndAnnounceRep(float& accumulatedChange, float curChange, float threshold);

private:
    bool ConfigIsUsable(const NodeConfig& config) const;

    engine::Subscription subscription_;
    bool warnedBadFrame_ = false;
};

}  // namespace Lumo
