/*
 * Adds up a player's weighted movement, in inches, over pairs of consecutive poses and converts
 * the sum to calories. Each accepted pose is compared with lastPose and then replaces it. A pair
 * has to pass a time test and a chest test as a whole before the nodes are judged one by one. The
 * latest values and the running sums are kept in two maps keyed by node index, which the totals
 * and the debug drawing read. Counting happens only while started is set, and Reset clears that
 * flag along with the sums.
 */
#include "bodytracking/motion/ExerciseCalculator.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Lumo {

namespace {

// Also turns down the -1 that stands for no mirror node.
bool IsNode(int32_t index) { return index >= 0 && index < Pose::nodeNumber; }

glm::vec2 Pixel(const PoseNode& node) { return {float(node.x), float(node.y)}; }

}  // namespace

void ExerciseCalculator::OnCreated() { Reset(); }

void ExerciseCalculator::OnStarted() {
    for (const NodeExerciseComputationConfig& config : configs) {
        if (!IsNode(config.nodeIndex))
            engine::LogWarning(fmt::format("ExerciseCalculator '{}': node index {} is not a pose node; it counts nothing",
                                           name(), config.nodeIndex));
    }
    if (cvDetectionManager != nullptr) {
        subscription_ = cvDetectionManager->capturePoseDetectionWithoutPostProcess.Subscribe(
            [this](std::shared_ptr<PoseDetection> detection) {
                if (detection) HandlePoseDetection(*detection);
            });
        subscription_.AddTo(destroyCancellationToken());
    }
    // autoStart can only switch counting on; with it off, a StartRunning made earlier stays in
    // force.
    if (autoStart) started = true;
}

void ExerciseCalculator::OnDestroyed() { subscription_.Dispose(); }

// Counting has to be started again after this. lastPose is kept, so the first pair afterwards may
// reach back to a pose from before the reset, unless the time test in
// ComputeAndUpdateExerciseValue drops it.
void ExerciseCalculator::Reset() {
    started = false;
    for (const NodeExerciseComputationConfig& config : configs) {
        curNodeExerciseValueByNodeIndex[config.nodeIndex] = NodeExerciseValue{};
        accumulatedNodeExerciseValueByNodeIndex[config.nodeIndex] = NodeExerciseValue{};
    }
}

float ExerciseCalculator::GetTotalCalories() const {
    return ComputeTotalExerciseValue() * exerciseValueToCaloriesConversionRate;
}

float ExerciseCalculator::ComputeTotalExerciseValue() const {
    float total = 0;
    // Sums by configuration, not by map entry, so values left over from a node no longer
    // configured are ignored. A node index should appear once in configs: two configurations with
    // the same index share one map entry, which would be added twice.
    for (const NodeExerciseComputationConfig& config : configs) {
        auto found = accumulatedNodeExerciseValueByNodeIndex.find(config.nodeIndex);
        if (found != accumulatedNodeExerciseValueByNodeIndex.end()) total += found->second.Total();
    }
    return total;
}

void ExerciseCalculator::HandlePoseDetection(const PoseDetection& poseDetection) {
    // While stopped, poses are not remembered either, so lastPose stays the last one seen while
    // counting.
    if (!started || playerIndex < 0) return;
    std::shared_ptr<PlayerPose> playerPose = poseDetection.GetPlayerPose(playerIndex);
    if (!playerPose || !playerPose->pose) return;
    const float t = float(engine::Time::fixedTime());
    const float ppi = float(playerPose->pose->pixelsPerInch);
    // The first pose has nothing to be compared with. A scale of 0 is passed over silently, while
    // a negative or non-finite one is reported; in each case the pose still becomes the base for
    // the next pair.
    if (lastPose && ppi != 0) {
        if (std::isfinite(ppi) && ppi > 0) {
            ComputeAndUpdateExerciseValue(*lastPose, *playerPose->pose, t - lastPoseTimestamp, ppi);
        } else {
            engine::LogWarning(fmt::format("ExerciseCalculator '{}': pose with scale {} counts nothing", name(), ppi));
        }
    }
    lastPoseTimestamp = t;
    lastPose = playerPose->pose;
}

// Acts as a gate for the whole pair: if the chest is missing in either pose or has moved 12 inches
// or more, no node counts. The scale must be positive, which HandlePoseDetection checks
// beforehand.
bool ExerciseCalculator::IsChestNodeMovementPossible(const Pose& prevPose, const Pose& curPose, float pixelPerInch) {
    const PoseNode& prev = prevPose.Chest();
    const PoseNode& cur = curPose.Chest();
    if (!prev.isDetected || !cur.isDetected) return false;
    return glm::length(Pixel(cur) - Pixel(prev)) / pixelPerInch < maxPossibleChestMovementThresholdInInches;
}

glm::vec2 ExerciseCalculator::ComputeValidMovementVectorForPoseNodeWithFlippingNoiseHandling(
    int32_t nodeIndex, const Pose& prevPose, const Pose& curPose, float pixelPerInch, int32_t potentialFlippingNodeIndex) {
    if (!IsNode(nodeIndex)) return {0, 0};
    const PoseNode& prev = *prevPose.nodes[size_t(nodeIndex)];
    const PoseNode& cur = *curPose.nodes[size_t(nodeIndex)];
    if (!prev.isDetected || !cur.isDetected) return {0, 0};
    // Both positions are converted with the current pose's scale, so a change of scale between the
    // poses is not accounted for.
    const glm::vec2 v = (Pixel(cur) - Pixel(prev)) / pixelPerInch;
    const float length = glm::length(v);
    // A jump beyond the limit is dropped entirely, not shortened; exactly 40 inches still passes.
    if (length > maxPossibleNodeMovementThresholdInInches) return {0, 0};
    // Only long moves are tested for a swap, so a short move that ends near the mirror node is
    // kept. At 10 pixels per inch, a jump of 200 pixels is 20 inches and gets tested; if it ends
    // 40 pixels from the mirror node's previous place, that is 4 inches, below 6, and it counts as
    // zero.
    if (IsNode(potentialFlippingNodeIndex) && length > flippingCheckTriggerThresholdInInches) {
        const PoseNode& flipping = *prevPose.nodes[size_t(potentialFlippingNodeIndex)];
        // The detector's own flip reports the mirror node's old place.
        if (flipping.isDetected &&
            glm::length(Pixel(cur) - Pixel(flipping)) / pixelPerInch < flippingCaseJudgementThresholdInInches)
            return {0, 0};
    }
    return v;
}

// Image y grows downward, so an upward movement has a negative y; a downward one yields 0 here and
// is counted by ComputeDownExerciseValue.
float ExerciseCalculator::ComputeUpExerciseValue(glm::vec2 movementVector, float upFactor) {
    return -movementVector.y > 0 ? -movementVector.y * upFactor : 0;
}

float ExerciseCalculator::ComputeDownExerciseValue(glm::vec2 movementVector, float downFactor) {
    return movementVector.y > 0 ? movementVector.y * downFactor : 0;
}

float ExerciseCalculator::ComputeHorizontalExerciseValue(glm::vec2 movementVector, float horizontalFactor) {
    return std::abs(movementVector.x) * horizontalFactor;
}

void ExerciseCalculator::ComputeAndUpdateExerciseValue(const Pose& prevPose, const Pose& curPose, float timeDiff,
                                                       float pixelPerInch) {
    // Poses too far apart in time, for instance after the player was lost or counting was paused,
    // say nothing about the path between them. Exactly half a second is still accepted.
    if (timeDiff > nodeMovementTimeDiffThresholdInSeconds) return;
    if (!IsChestNodeMovementPossible(prevPose, curPose, pixelPerInch)) return;
    for (const NodeExerciseComputationConfig& config : configs) {
        const glm::vec2 v = ComputeValidMovementVectorForPoseNodeWithFlippingNoiseHandling(
            config.nodeIndex, prevPose, curPose, pixelPerInch, config.flippingNodeIndex);
        // With the default factors 4, 1 and 2, a movement of (3, -2) inches gives 8 up, 0 down and
        // 6 sideways, 14 in total. A movement rejected as noise arrives as (0, 0) and adds
        // nothing.
        NodeExerciseValue value;
        value.upValue = ComputeUpExerciseValue(v, config.upFactor);
        value.downValue = ComputeDownExerciseValue(v, config.downFactor);
        value.horizontalValue = ComputeHorizontalExerciseValue(v, config.horizontalFactor);
        // Overwritten for each pair that reaches this loop; a pair turned away by the tests above
        // leaves the previous values in place.
        curNodeExerciseValueByNodeIndex[config.nodeIndex] = value;
        accumulatedNodeExerciseValueByNodeIndex[config.nodeIndex].Add(value);
    }
}

void ExerciseCalculator::DrawOnDebugFrame(cv::Mat& frame) {
    // The bar's length shows the latest pair, while its label holds the accumulated sum. Row n
    // lies at y = 20 * n + 30.
    const auto line = [&](int n, float length, const std::string& label) {
        const cv::Point start(0, 20 * n + 30);
        const cv::Point end(int(float(start.x) + lineScalerForDebugDrawing * length), start.y);
        cv::line(frame, start, end, Colors::blueColor, 6);
        cv::putText(frame, label, cv::Point(end.x + 10, end.y), cv::FONT_HERSHEY_PLAIN, 1.5, Colors::blueColor, 1);
    };
    int k = 0;
    for (const NodeExerciseComputationConfig& config : configs) {
        // Indexing creates a zero entry for a configuration that has none yet, such as one added
        // after the last Reset.
        const NodeExerciseValue cur = curNodeExerciseValueByNodeIndex[config.nodeIndex];
        const NodeExerciseValue total = accumulatedNodeExerciseValueByNodeIndex[config.nodeIndex];
        // Four rows are reserved per configuration and three are used, which leaves a gap between
        // nodes: the second one starts at row 4, y = 110.
        line(4 * k, cur.upValue, fmt::format("{:.1f}", total.upValue));
        line(4 * k + 1, cur.downValue, fmt::format("{:.1f}", total.downValue));
        line(4 * k + 2, cur.horizontalValue, fmt::format("{:.1f}", total.horizontalValue));
        ++k;
    }
    const int n = 4 * k;
    cv::putText(frame, fmt::format("{:.1f}", ComputeTotalExerciseValue()), cv::Point(0, 20 * n + 30), cv::FONT_HERSHEY_PLAIN,
                1.5, Colors::blueColor, 1);
    cv::putText(frame, fmt::format("kcal:{:.2f}", GetTotalCalories()), cv::Point(0, 20 * (n + 1) + 30),
                cv::FONT_HERSHEY_PLAIN, 1.5, Colors::blueColor, 1);
}

}  // namespace Lumo
