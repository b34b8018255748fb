/*
 * Follows one hand, left or right, through the hand detections of the manager. For each detection
 * it picks the matching hand, moves its object to the chosen point, updates depth, finger states
 * and bounding box as switched on, and finally feeds the hand state to the recognizers. Listeners
 * are told through events along the way. All of this happens in the detection callback, so values
 * stay as they are between detections.
 */
#include "bodytracking/world/InGameHandFollower.h"

#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/hands/HandPoseDetection.h"
#include "bodytracking/hands/HandStateRecognizer.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Lumo {

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

}  // namespace

void InGameHandFollower::OnStarted() {
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->captureHandPoseDetection.Subscribe(
        [this](const HandPoseDetection& detection) { HandleHandPoseDetection(detection); });
    subscription_.AddTo(destroyCancellationToken());
}

void InGameHandFollower::OnDestroyed() { subscription_.Dispose(); }

void InGameHandFollower::HandleHandPoseDetection(const HandPoseDetection& detection) {
    const double now = BasicUtils::NowMs();
    const HandPose* hand = nullptr;
    // The first hand with the wanted handedness wins; a second one of the same side is ignored.
    for (const HandPose& candidate : detection.hands)
        if (candidate.handedness == handedness) {
            hand = &candidate;
            break;
        }
    if (hand) {
        lastDetectionTime = now;
        timeSinceLastDetection = 0;
        gameObject().SetActive(true);
    }
    // Sent for a missing hand too, as an empty value. It goes out before the position, depth and
    // finger states are updated, so a listener reading those from this object still gets the
    // previous ones.
    onHandPoseUpdate.Invoke(hand ? std::optional<HandPose>(*hand) : std::nullopt);

    if (hand) {
        if (frameRectTransform && DetectorGameWorldUtils::IsUsableFrameSize(detection.frameSize)) {
            // A usable frame arms the warning again, so a run of bad frames logs one line and not
            // one per frame.
            warned_ = false;
            glm::vec3 point = hand->Center(false);
            // A node index outside the valid range falls back to the hand's centre, which also
            // keeps the array access in bounds.
            if (!followCenter && nodeToFollow >= 0 && nodeToFollow < HandPoseConfig::nodeNumber)
                point = hand->nodes[nodeToFollow]->ToVector3();
            const glm::vec3 position =
                DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace3d(*frameRectTransform, point, detection.frameSize, 0.0f);
            transform().SetPosition(position);
            onFollowedNodePositionUpdate.Invoke(position);
        } else if (frameRectTransform && !warned_) {
            engine::LogWarning(fmt::format("InGameHandFollower '{}': hand frame of size {}x{} ignored", name(), detection.frameSize.x,
                                           detection.frameSize.y));
            warned_ = true;
        }
        // These steps do not need the rectangle, so they run even when the object could not be
        // placed.
        if (trackDepth) CalculateDepth(*hand);
        if (trackFingerAngles) CalculateFingerStates(*hand);
        if (trackBoundingBox) {
            std::vector<cv::Point> points;
            for (const auto& node : hand->nodes) points.emplace_back(node->x, node->y);
            // The rectangle includes its outermost points: x values from 10 to 20 give a width of
            // 11.
            boundingBox = cv::boundingRect(points);
            onBoundingBoxUpdate.Invoke(boundingBox);
        }
    } else {
        // Milliseconds to seconds: 1500 ms without the hand gives 1.5.
        timeSinceLastDetection = (now - lastDetectionTime) / 1000.0;
        // Without this reset the recognizers would go on receiving the finger pose of a hand that
        // is gone.
        if (trackFingerAngles) handState = HandState{};
    }
    // Last on purpose: the recognizers get the state worked out above, and they get a frame for
    // each detection, with or without a hand.
    for (HandStateRecognizer* recognizer : activeHandStateRecognizers)
        if (recognizer) recognizer->AddFrame(handState);
}

void InGameHandFollower::CalculateFingerStates(const HandPose& hand) {
    // Metric nodes are used for all the vectors or for none, so an angle never mixes the two kinds
    // of coordinates.
    const bool metric = hand.HasMetricScaleNodes();
    const auto angleOf = [](glm::vec3 digit, glm::vec3 palm) { return double(BasicUtils::AngleBetween(digit, palm)) * kRadiansToDegrees; };
    // An angle equal to the threshold still counts as open.
    const auto stateOf = [](double angle, float threshold) { return angle > threshold ? FingerState::Closed : FingerState::Open; };
    // The four fingers are measured against this one palm direction; the thumb has its own palm
    // vector and its own threshold.
    const glm::vec3 palm = hand.GetMiddleFingerPalmVector(metric);
    thumbAngle = angleOf(hand.GetThumbDigitVector(useFingerTipForAngle, metric), hand.GetThumbPalmVector(metric));
    indexFingerAngle = angleOf(hand.GetIndexFingerDigitVector(useFingerTipForAngle, metric), palm);
    middleFingerAngle = angleOf(hand.GetMiddleFingerDigitVector(useFingerTipForAngle, metric), palm);
    ringFingerAngle = angleOf(hand.GetRingFingerDigitVector(useFingerTipForAngle, metric), palm);
    pinkyAngle = angleOf(hand.GetPinkyDigitVector(useFingerTipForAngle, metric), palm);
    handState.thumb = stateOf(thumbAngle, thumbClosedThresholdAngle);
    handState.indexFinger = stateOf(indexFingerAngle, fingerClosedThresholdAngle);
    handState.middleFinger = stateOf(middleFingerAngle, fingerClosedThresholdAngle);
    handState.ringFinger = stateOf(ringFingerAngle, fingerClosedThresholdAngle);
    handState.pinky = stateOf(pinkyAngle, fingerClosedThresholdAngle);
}

void InGameHandFollower::CalculateDepth(const HandPose& hand) {
    // Returning early keeps the last depth. The negated comparison also rejects a NaN height.
    if (!hand.HasMetricScaleNodes() || !(hand.frameSize.y > 0)) return;
    struct Segment {
        int a, b;
        float reference;
    };
    // On ties the first listed wins.
    const std::array<Segment, 3> segments{{{5, 17, refIndexFingerPinkyDist}, {17, 0, refPinkyWristDist}, {0, 5, refWristIndexFingerDist}}};
    double bestRatio = -1;
    const Segment* best = nullptr;
    // Looks for the segment that lies flattest to the picture, by comparing its length in x and y
    // with its full length. A difference of (3, 4, 0) gives 5 / 5 = 1, while (3, 4, 12) gives 5 /
    // 13, about 0.38.
    for (const Segment& s : segments) {
        const glm::vec3 d = hand.metricScaleNodes[s.b]->ToVector3() - hand.metricScaleNodes[s.a]->ToVector3();
        const double full = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        // Two nodes at the same place have no direction and would lead to a division by zero.
        if (!(full > 0)) continue;
        const double ratio = std::sqrt(double(d.x) * d.x + double(d.y) * d.y) / full;
        if (ratio > bestRatio) bestRatio = ratio, best = &s;
    }
    if (!best) return;
    // The choice was made on the metric nodes; the length in pixels comes from the frame nodes
    // with the same indices.
    const PoseNode& a = *hand.nodes[best->a];
    const PoseNode& b = *hand.nodes[best->b];
    const double pixels = std::hypot(double(b.x - a.x), double(b.y - a.y));
    // With a ratio of 1 and 72 pixels in a frame 144 high this is 0.5, so the depth becomes twice
    // the reference length.
    const double denominator = bestRatio * pixels / hand.frameSize.y;
    // Both ends on the same pixel, or a segment pointing straight along z, give zero here, and the
    // previous depth stays.
    if (!(denominator > 0)) return;
    depth = float(best->reference / denominator);
}

}  // namespace Lumo
