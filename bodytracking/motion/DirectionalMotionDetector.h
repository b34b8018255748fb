#pragma once

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>
#include <opencv2/core/types.hpp>

#include "bodytracking/detection/CvDetector.h"
#include "bodytracking/motion/DirectionalMotionDetection.h"
#include "bodytracking/records/History.h"
#include "bodytracking/records/NodeHistoryItem.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

namespace Lumo {

class CvDetectionManager;
class PoseDetection;

// Tells whether one node of one player has moved far enough along a direction within a short
// window, and numbers each new stretch of such motion. A result is raised on the main thread for
// every pose detection of the manager that holds the player slot.
class DirectionalMotionDetector : public CvDetector {
public:
    static constexpr int kNumOfSamplesForComputingAvgPpi = 5;

    CvDetectionManager* cvDetectionManager = nullptr;
    int32_t playerIndex = 0;
    int32_t nodeIndex = 0;
    double validTimeWindow = 0.3;
    double moveLengthThresholdInInches = 5;
    // Image axes (y down); need not be a unit vector but must not be zero.
    glm::vec2 direction{1.0f, 0.0f};
    glm::vec2 debugDrawOrigin{0.0f, 0.0f};
    double debugDrawLengthScaler = 0.4;
    History<NodeHistoryItem> nodeHistory{0.3};
    int32_t curContinuousDetectionId = 0;
    bool lastHasEnoughMotion = false;
    engine::Event<const DirectionalMotionDetection&> captureDetection;
    double lastMaxProjectionForDebugging = 0;
    std::array<cv::Scalar, 3> debugColorPool;

    DirectionalMotionDetector();

    void OnStarted() override;
    void OnDestroyed() override;
    void DrawOnDebugFrame(cv::Mat& frame) override;

    void HandlePoseDetection(const PoseDetection& poseDetection);
    // False for a detection that cannot be measured (a bad frame time or player index).
    bool UpdateNodeHistory(const PoseDetection& poseDetection);
    void DetectMotion();
    void AnnounceDetection(const DirectionalMotionDetection& detection);

private:
    bool DirectionIsUsable() const;

    engine::Subscription subscription_;
    bool warnedBadInput_ = false;
};

}  // namespace Lumo
