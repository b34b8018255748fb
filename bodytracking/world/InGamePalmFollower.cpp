/*
 * Moves and turns the object to match one palm from each palm detection, and estimates that palm's
 * depth from the spacing of three keypoints. OnStarted subscribes, and from then on
 * HandlePalmDetection does the work on each detection, calling CalculateDepth on the way. A
 * detection too short to contain palmIdx only advances timeSinceLastDetection and leaves the last
 * placement standing. The events fire last, so listeners find the fields already updated.
 */
#include "bodytracking/world/InGamePalmFollower.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/hands/PalmDetection.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Lumo {

void InGamePalmFollower::OnStarted() {
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->capturePalmDetection.Subscribe(
        [this](const PalmDetection& detection) { HandlePalmDetection(detection); });
    subscription_.AddTo(destroyCancellationToken());
}

void InGamePalmFollower::OnDestroyed() { subscription_.Dispose(); }

void InGamePalmFollower::HandlePalmDetection(const PalmDetection& palmDetection) {
    const double now = BasicUtils::NowMs();
    // The negative test comes first because the cast to size_t would turn -1 into a huge number.
    // Index 1 needs a list of at least two palms.
    if (palmIdx < 0 || palmDetection.palms.size() < size_t(palmIdx) + 1) {
        timeSinceLastDetection = (now - lastDetectionTime) / 1000.0;
        return;
    }
    if (frameRectTransform == nullptr) return;
    if (!DetectorGameWorldUtils::IsUsableFrameSize(palmDetection.frameSize)) {
        // warned_ limits a run of unusable frames to one message, and the next usable frame arms
        // it again.
        if (!warned_) engine::LogWarning(fmt::format("InGamePalmFollower '{}': palm frame of size {}x{} ignored", name(),
                                                     palmDetection.frameSize.x, palmDetection.frameSize.y));
        warned_ = true;
        return;
    }
    warned_ = false;
    const PalmInstance& palm = palmDetection.palms[size_t(palmIdx)];
    // Halving in float keeps half pixels: a box at x 100 with width 51 has its centre at 125.5.
    const glm::vec3 centre(float(palm.box.x) + float(palm.box.width) / 2, float(palm.box.y) + float(palm.box.height) / 2, 0.0f);
    const glm::vec3 position =
        DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace3d(*frameRectTransform, centre, palmDetection.frameSize, 0.0f);
    transform().SetPosition(position);
    orientationVector = palm.GetOrientationVector();
    orientationAngle = palm.GetOrientationAngle();
    CalculateDepth(palm);
    // Only z is replaced, so any tilt around x and y is kept.
    glm::vec3 euler = transform().eulerAngles();
    euler.z = angleOffset + float(orientationAngle);
    transform().SetEulerAngles(euler);
    boundingBox = cv::Rect2f(palm.box);
    lastDetectionTime = now;
    timeSinceLastDetection = 0;
    // Activated after the placement, so a hidden object does not reappear at its old spot.
    gameObject().SetActive(true);
    onPositionUpdate.Invoke(position);
    onBoundingBoxUpdate.Invoke(boundingBox);
    onOrientationVectorUpdate.Invoke(orientationVector);
}

void InGamePalmFollower::CalculateDepth(const PalmInstance& palm) {
    const auto distance = [](const cv::Point2d& a, const cv::Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const cv::Point2d& k0 = palm.keypoints[0];
    const cv::Point2d& k1 = palm.keypoints[1];
    const cv::Point2d& k4 = palm.keypoints[4];
    // Each distance is divided by its own reference length, giving three estimates of the same
    // scale. Tilting the palm shortens distances in the picture, so the largest estimate is the
    // least distorted one. For example, 100 pixels between k4 and k1 give 20, and if that is the
    // largest the depth becomes 100 / 20 = 5.
    const double size = std::max({distance(k4, k1) / 5, distance(k0, k4) / 8, distance(k1, k0) / 9});
    // Keypoints all on one spot give no size: the depth stays as it was.
    if (size > 0) depth = float(100 / size);
}

}  // namespace Lumo
