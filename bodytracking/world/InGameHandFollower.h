#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

#include "bodytracking/hands/HandPose.h"
#include "bodytracking/hands/HandState.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

namespace engine::ui {
class RectTransform;
}

namespace Lumo {

class CvDetectionManager;
class HandPoseDetection;
class HandStateRecognizer;

// Puts its object on one hand of the hand-pose detections (the first of its handedness), and
// optionally measures the finger states, the hand's bounding box and its depth; feeds every
// active hand-state recognizer once per detection. Hiding is left to the scene:
// timeSinceLastDetection counts the seconds since the hand was last seen. Main thread.
class InGameHandFollower : public engine::Component {
public:
    // Centimetres of a typical hand between the landmarks named.
    static constexpr float refIndexFingerPinkyDist = 7;
    static constexpr float refPinkyWristDist = 8;
    static constexpr float refWristIndexFingerDist = 9;

    engine::ui::RectTransform* frameRectTransform = nullptr;
    CvDetectionManager* cvDetectionManager = nullptr;
    Handedness handedness = Handedness::Left;
    float nodeExpiryTime = 0.5f;
    bool followCenter = false;
    // Hand node index 0 to 20.
    int32_t nodeToFollow = 0;
    bool hideOnStart = false;
    bool trackFingerAngles = false;
    bool trackBoundingBox = false;
    bool trackDepth = false;
    bool useFingerTipForAngle = false;
    // Degrees.
    float thumbClosedThresholdAngle = 0;
    float fingerClosedThresholdAngle = 0;
    double timeSinceLastDetection = 0;
    float depth = 0;
    cv::Rect boundingBox;
    HandState handState;
    std::vector<HandStateRecognizer*> activeHandStateRecognizers;
    engine::Event<const glm::vec3&> onFollowedNodePositionUpdate;
    engine::Event<const cv::Rect&> onBoundingBoxUpdate;
    engine::Event<const std::optional<HandPose>&> onHandPoseUpdate;
    // Degrees, from the last finger measurement.
    double thumbAngle = 0;
    double indexFingerAngle = 0;
    double middleFingerAngle = 0;
    double ringFingerAngle = 0;
    double pinkyAngle = 0;
    // Wall-clock milliseconds.
    double lastDetectionTime = 0;

    void OnStarted() override;
    void OnDestroyed() override;

    void HandleHandPoseDetection(const HandPoseDetection& detection);
    // Finger states and angles of hand; metric vectors when it has metric nodes.
    void CalculateFingerStates(const HandPose& hand);
    // Depth from the least foreshortened palm edge; unchanged without metric nodes or for a
    // degenerate hand.
    void CalculateDepth(const HandPose& hand);

private:
    engine::Subscription subscription_;
    bool warned_ = false;
};

}  // namespace Lumo
