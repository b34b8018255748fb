/*
 * Measures how far one pose node has travelled along a chosen image direction within a short time
 * window, and raises the outcome as an event. Each pose detection goes through
 * HandlePoseDetection, which lets UpdateNodeHistory store the node and then has DetectMotion
 * compare the newest stored position with the older ones. Pixels become inches through a scale
 * averaged over the newest samples. The verdict of one result is kept for the next, so that a new
 * stretch of motion can be told from a continuing one. OnStarted has to come first, as it sizes
 * the history and subscribes.
 */
#include "bodytracking/motion/DirectionalMotionDetector.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/Colors.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"

namespace Lumo {

DirectionalMotionDetector::DirectionalMotionDetector()
    : debugColorPool{Colors::blueColor, Colors::greenColor, Colors::yellowColor} {}

void DirectionalMotionDetector::OnStarted() {
    // Rebuilt here because the member starts with a fixed window; a change to validTimeWindow
    // after this point does not reach the history.
    nodeHistory = History<NodeHistoryItem>(validTimeWindow);
    if (!DirectionIsUsable())
        engine::LogWarning(fmt::format("DirectionalMotionDetector '{}': direction ({}, {}) is not usable; no result will be raised",
                                       name(), direction.x, direction.y));
    if (nodeIndex < 0 || nodeIndex >= Pose::nodeNumber)
        engine::LogWarning(fmt::format("DirectionalMotionDetector '{}': node index {} is not a pose node", name(), nodeIndex));
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->capturePoseDetection.Subscribe([this](std::shared_ptr<PoseDetection> detection) {
        if (detection) HandlePoseDetection(*detection);
    });
    subscription_.AddTo(destroyCancellationToken());
}

void DirectionalMotionDetector::OnDestroyed() { subscription_.Dispose(); }

bool DirectionalMotionDetector::DirectionIsUsable() const {
    // A zero vector would make glm::normalize divide by zero. The test is repeated for each
    // detection and each debug drawing, since direction is a public field that can change while
    // running.
    return std::isfinite(direction.x) && std::isfinite(direction.y) && glm::length(direction) > 0.0f;
}

void DirectionalMotionDetector::HandlePoseDetection(const PoseDetection& poseDetection) {
    if (!DirectionIsUsable()) return;
    if (!UpdateNodeHistory(poseDetection)) return;
    DetectMotion();
}

bool DirectionalMotionDetector::UpdateNodeHistory(const PoseDetection& poseDetection) {
    if (playerIndex < 0) return false;
    std::shared_ptr<PlayerPose> playerPose = poseDetection.GetPlayerPose(playerIndex);
    if (!playerPose) return true;
    if (!std::isfinite(playerPose->frameTime)) {
        // One warning covers a whole run of bad frames; the flag is cleared by the next frame with
        // a finite time.
        if (!warnedBadInput_) {
            engine::LogWarning(fmt::format("DirectionalMotionDetector '{}': pose frame without a usable frame time ignored", name()));
            warnedBadInput_ = true;
        }
        return false;
    }
    warnedBadInput_ = false;
    // The history gets the frame's time before the node is looked at, so its clock moves on even
    // while the node goes undetected.
    nodeHistory.UpdateCurrentFrameTime(playerPose->frameTime);
    // Returning true still leads to a result: DetectMotion then works from whatever the history
    // holds, and with a bad node index that is nothing.
    if (!playerPose->pose || nodeIndex < 0 || nodeIndex >= Pose::nodeNumber) return true;
    const std::shared_ptr<PoseNode>& node = playerPose->pose->nodes[size_t(nodeIndex)];
    if (!node->isDetected) return true;
    nodeHistory.Add(NodeHistoryItem{node, playerPose->pose->pixelsPerInch}, playerPose->frameTime);
    return true;
}

void DirectionalMotionDetector::DetectMotion() {
    const auto& items = nodeHistory.ItemsFromNewToOld();
    double ppiSum = 0;
    int ppiCount = 0;
    for (size_t i = 0; i < items.size() && i < size_t(kNumOfSamplesForComputingAvgPpi); ++i) {
        const double ppi = items[i].item.pixelPerInch;
        // Samples without a usable scale are left out of the average rather than pulling it down:
        // scales of 10, 0 and 12 give 11.
        if (ppi > 0 && std::isfinite(ppi)) {
            ppiSum += ppi;
            ++ppiCount;
        }
    }
    // An empty history also ends here, as it leaves ppiCount at 0. Clearing lastHasEnoughMotion
    // closes the current stretch, so later motion gets a new id; the default result raised here
    // carries id 0.
    if (ppiCount == 0 || items.empty()) {
        lastHasEnoughMotion = false;
        AnnounceDetection(DirectionalMotionDetection{});
        return;
    }
    const double ppi = ppiSum / ppiCount;

    const glm::vec2 u = glm::normalize(direction);
    // The newest stored position, which comes from an earlier frame if the node was not detected
    // in this one.
    const glm::vec2 e = items.front().item.node->ToVector2();
    // Starting at 0 means that movement against the direction counts as none, and start and end
    // then stay at (0, 0).
    double best = 0;
    glm::vec2 start{0.0f, 0.0f};
    glm::vec2 end{0.0f, 0.0f};
    for (size_t i = 1; i < items.size(); ++i) {
        const PoseNode& older = *items[i].item.node;
        if (!older.isDetected) continue;
        const glm::vec2 p = older.ToVector2();
        // Only the part of the movement along the direction counts. With direction (2, 0), going
        // from (70, 90) to (130, 50) projects to 60 pixels; at 10 pixels per inch that is 6
        // inches, a progress of 1.2 for a threshold of 5.
        const double projection = double(glm::dot(e - p, u));
        if (projection > best) {
            best = projection;
            start = p;
            end = e;
        }
    }
    const double inches = best / ppi;
    // Strictly above: travel of exactly the threshold gives a progress of 1 but not enough motion.
    const bool enough = inches > moveLengthThresholdInInches;
    // The id grows on the change from not enough to enough: the verdicts yes, yes, no, yes give 1,
    // 1, 1, 2 from a fresh start.
    if (enough && !lastHasEnoughMotion) ++curContinuousDetectionId;

    DirectionalMotionDetection detection;
    detection.motionProgress = moveLengthThresholdInInches != 0 ? inches / moveLengthThresholdInInches : 0;
    detection.hasEnoughMotion = enough;
    detection.projectionInInches = inches;
    detection.startPt = start;
    detection.endPt = end;
    detection.continuousDetectionId = curContinuousDetectionId;
    lastMaxProjectionForDebugging = best;
    lastHasEnoughMotion = enough;
    AnnounceDetection(detection);
}

void DirectionalMotionDetector::AnnounceDetection(const DirectionalMotionDetection& detection) {
    captureDetection.Invoke(detection);
}

void DirectionalMotionDetector::DrawOnDebugFrame(cv::Mat& frame) {
    if (!DirectionIsUsable()) return;
    const glm::vec2 u = glm::normalize(direction);
    const glm::vec2 end = debugDrawOrigin + u * float(lastMaxProjectionForDebugging * debugDrawLengthScaler);
    const cv::Point a(int(debugDrawOrigin.x), int(debugDrawOrigin.y));
    const cv::Point b(int(end.x), int(end.y));
    if (lastHasEnoughMotion) {
        // The id starts at 0 and grows by one, so the remainder is a valid index and consecutive
        // stretches get different colours.
        cv::line(frame, a, b, debugColorPool[size_t(curContinuousDetectionId % 3)], 4);
    } else {
        cv::line(frame, a, b, Colors::orangeColor, 2);
    }
}

}  // namespace Lumo
