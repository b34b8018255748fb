/*
 * Turns a player's stream of poses into a motion energy and counts of direction changes in x and
 * y. Each pose detection first updates a time-limited pose history; if a pose was added, the
 * configured nodes are compared with their last detected positions and the result goes out through
 * captureDetection. Distances are converted from pixels to inches, so the result depends less on
 * how far the player is from the camera. An optional timer raises made-up detections through the
 * same event without any pose.
 */
#include "bodytracking/motion/CrazyMotionDetector.h"

#include <cmath>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/devtools/DrawingUtils.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Lumo {

// Unusable settings are reported but don't stop the start; DetectMotion applies the same check and
// skips those configs.
void CrazyMotionDetector::OnStarted() {
    ResetHistory();
    if (nodeConfigs.empty()) engine::LogWarning(fmt::format("CrazyMotionDetector '{}': no node configured; no result will be raised", name()));
    for (const NodeConfig& config : nodeConfigs) {
        if (!ConfigIsUsable(config)) {
            engine::LogWarning(fmt::format(
                "CrazyMotionDetector '{}': node config {} with reference size {} is not usable and adds no energy", name(),
                config.nodeIndex, config.largeMotionReferenceSizeInInches));
        }
    }
    // Without a manager there is no pose input, but the automatic events in OnFrame still work.
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->capturePoseDetection.Subscribe([this](std::shared_ptr<PoseDetection> detection) {
        if (detection) HandlePoseDetection(*detection);
    });
    subscription_.AddTo(destroyCancellationToken());
}

void CrazyMotionDetector::OnFrame() {
    if (triggerAutoEvent) TriggerAutoEventIfNeeded();
}

void CrazyMotionDetector::OnDestroyed() { subscription_.Dispose(); }

// Guards what DetectMotion relies on: the index addresses the pose nodes and the accumulated
// changes, and the reference size is a divisor. NaN and infinity are refused too.
bool CrazyMotionDetector::ConfigIsUsable(const NodeConfig& config) const {
    return config.nodeIndex >= 0 && config.nodeIndex < Pose::nodeNumber &&
           std::isfinite(config.largeMotionReferenceSizeInInches) && config.largeMotionReferenceSizeInInches > 0.0f;
}

void CrazyMotionDetector::ResetHistory() {
    poseHistory = History<std::shared_ptr<Pose>>(poseValidTimeWindow);
    energyHistory = History<float>(energyHistoryTimeWindow);
}

void CrazyMotionDetector::HandlePoseDetection(const PoseDetection& poseDetection) {
    if (UpdateHistory(poseDetection)) DetectMotion();
}

// Returns true only if a new pose was added, so a frame without the player or without a pose
// doesn't measure the previous movement a second time.
bool CrazyMotionDetector::UpdateHistory(const PoseDetection& poseDetection) {
    if (playerIndex < 0) return false;
    std::shared_ptr<PlayerPose> playerPose = poseDetection.GetPlayerPose(playerIndex);
    if (!playerPose) return false;
    if (!std::isfinite(playerPose->frameTime)) {
        // Warns once per run of bad frames; the next frame with a finite time arms the warning
        // again.
        if (!warnedBadFrame_) {
            engine::LogWarning(fmt::format("CrazyMotionDetector '{}': pose frame without a usable frame time ignored", name()));
            warnedBadFrame_ = true;
        }
        return false;
    }
    warnedBadFrame_ = false;
    // Both histories get the new time before the pose is checked, so time moves on for them even
    // while the player has no pose.
    poseHistory.UpdateCurrentFrameTime(playerPose->frameTime);
    energyHistory.UpdateCurrentFrameTime(playerPose->frameTime);
    if (!playerPose->pose) return false;
    poseHistory.Add(playerPose->pose, playerPose->frameTime);
    return true;
}

// Returns without raising anything when there is no usable scale, fewer than two poses or no
// config.
void CrazyMotionDetector::DetectMotion() {
    const auto& poses = poseHistory.ItemsFromNewToOld();
    double ppiSum = 0;
    int ppiCount = 0;
    // Averaging over the newest poses steadies the scale. Poses with an unusable value are left
    // out of the mean but still use up one of the samples.
    for (size_t i = 0; i < poses.size() && i < size_t(kNumOfSamplesForComputingAvgPpi); ++i) {
        const double ppi = poses[i].item->pixelsPerInch;
        if (ppi > 0 && std::isfinite(ppi)) {
            ppiSum += ppi;
            ++ppiCount;
        }
    }
    if (ppiCount == 0 || poses.size() < 2 || nodeConfigs.empty()) return;
    const double ppi = ppiSum / ppiCount;

    const Pose& cur = *poses.front().item;
    const double t = poses.front().frameTime;
    double energy = 0;
    int32_t xReps = 0;
    int32_t yReps = 0;
    for (const NodeConfig& config : nodeConfigs) {
        if (!ConfigIsUsable(config)) continue;
        const PoseNode& node = *cur.nodes[size_t(config.nodeIndex)];
        if (!node.isDetected) continue;
        const PoseNode* prev = nullptr;
        // Looks back past poses in which the node was not detected, so a short dropout is bridged
        // and the whole movement across it counts at once.
        for (size_t i = 1; i < poses.size(); ++i) {
            const PoseNode& older = *poses[i].item->nodes[size_t(config.nodeIndex)];
            if (older.isDetected) {
                prev = &older;
                break;
            }
        }
        if (prev == nullptr) continue;
        const double dx = double(node.x) - double(prev->x);
        const double dy = double(node.y) - double(prev->y);
        const float threshold = config.directionChangeReferenceThresholdInInches;
        // The running sums are kept by node index and separately for x and y, so one node can add
        // a rep on both axes in the same frame.
        if (UpdateAccumulatedChangeAndAnnounceRep(accumulatedXChangeByNodeIndex[size_t(config.nodeIndex)],
                                                  float(dx / ppi), threshold))
            ++xReps;
        if (UpdateAccumulatedChangeAndAnnounceRep(accumulatedYChangeByNodeIndex[size_t(config.nodeIndex)],
                                                  float(dy / ppi), threshold))
            ++yReps;
        // A move of 30 px by 40 px at 10 pixels per inch is 50 / 10 = 5 inches; with a reference
        // size of 10 inches it adds 0.5.
        energy += std::hypot(dx, dy) / ppi / config.largeMotionReferenceSizeInInches;
    }

    // Divides by the number of configs, including skipped ones: 0.5 from one of two nodes gives
    // 0.25, so undetected nodes lower the energy.
    const float curEnergy = float(energy / double(nodeConfigs.size()));
    // Added before averaging, so the average covers the current value too.
    energyHistory.Add(curEnergy, t);
    double sum = 0;
    for (const auto& item : energyHistory.ItemsFromNewToOld()) sum += item.item;
    const auto& energies = energyHistory.ItemsFromNewToOld();
    const float avgEnergy = energies.empty() ? curEnergy : float(sum / double(energies.size()));

    lastEnergyForDebugging = curEnergy;
    allXRepsForDebugging += xReps;
    allYRepsForDebugging += yReps;
    AnnounceDetection(CrazyMotionDetection{curEnergy, avgEnergy, xReps, yReps});
}

void CrazyMotionDetector::TriggerAutoEventIfNeeded() {
    const float now = float(engine::Time::fixedTime());
    if (now > lastAutoEventTime + autoEventInterval) {
        lastAutoEventTime = now;
        AnnounceDetection(CrazyMotionDetection{100.0f, 100.0f, 1, 1});
    }
}

void CrazyMotionDetector::AnnounceDetection(const CrazyMotionDetection& detection) { captureDetection.Invoke(detection); }

// Adds up movement while its sign stays the same. A change of the other sign, or of zero, ends the
// run and starts a new one. With threshold 3, the changes 2, 2, -1 build up to 4; the third call
// returns true and leaves -1 as the new sum.
bool CrazyMotionDetector::UpdateAccumulatedChangeAndAnnounceRep(float& accumulatedChange, float curChange, float threshold) {
    if (accumulatedChange * curChange > 0.0f) {
        accumulatedChange += curChange;
        return false;
    }
    const float ended = accumulatedChange;
    accumulatedChange = curChange;
    // The sum keeps its sign, so with a positive threshold only runs towards larger coordinates
    // are reported.
    return ended >= threshold;
}

// The line runs downwards from the origin, its length proportional to the latest energy; the
// numbers are rep totals added up over all detections from poses.
void CrazyMotionDetector::DrawOnDebugFrame(cv::Mat& frame) {
    const cv::Point2f o(debugDrawOrigin.x, debugDrawOrigin.y);
    const cv::Point2f end = o + cv::Point2f(0.0f, 1.0f) * (lastEnergyForDebugging * debugDrawLengthScaler);
    cv::line(frame, cv::Point(int(o.x), int(o.y)), cv::Point(int(end.x), int(end.y)), Colors::orangeColor, 4);
    DrawingUtils::PutTextWithBackground(frame, fmt::format("x: {}", allXRepsForDebugging),
                                        cv::Point(int(o.x + 10), int(o.y + 20)), 1, 2, Colors::pink2Color, 1,
                                        Colors::whiteColor);
    DrawingUtils::PutTextWithBackground(frame, fmt::format("y: {}", allYRepsForDebugging),
                                        cv::Point(int(o.x + 10), int(o.y + 40)), 1, 2, Colors::blue2Color, 1,
                                        Colors::whiteColor);
}

}  // namespace Lumo
