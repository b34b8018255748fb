/*
 * Moves a game object to the ball each time the manager publishes a ball flow detection, and hides
 * it when sightings stop. The subscription lasts until the component is destroyed, not until the
 * object is hidden, so a later detection can show it again.
 */
#include "bodytracking/world/InGameBallFlowFollower.h"

#include "bodytracking/ball/BallFlowDetection.h"
#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/world/DetectorGameWorldUtils.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace Lumo {

void InGameBallFlowFollower::OnStarted() {
    if (cvDetectionManager == nullptr) return;
    subscription_ = cvDetectionManager->captureBallFlowDetection.Subscribe(
        [this](const BallFlowDetection& detection) { HandleBallFlowDetection(detection); });
    subscription_.AddTo(destroyCancellationToken());
}

void InGameBallFlowFollower::OnDestroyed() { subscription_.Dispose(); }

void InGameBallFlowFollower::OnFrame() {
    // A sighting at 10.0 s keeps the object visible until the clock passes 10.5 s. The first test
    // skips the starting value of -1.
    if (lastValidItemFrameTime > 0 && engine::Time::realtimeSinceStartup() - lastValidItemFrameTime > kBallAliveDuration)
        gameObject().SetActive(false);
}

void InGameBallFlowFollower::HandleBallFlowDetection(const BallFlowDetection& detection) {
    // An unusable detection changes nothing, so the time since the last good sighting keeps
    // running.
    if (!detection.majorBallFlow || frameRectTransform == nullptr) return;
    const std::optional<ObjectFlowItem> latest = detection.majorBallFlow->LatestItem();
    if (!latest || !DetectorGameWorldUtils::IsUsableFrameSize(detection.frameSize)) return;
    const cv::Rect2d& rect = latest->detection.rect;
    const glm::vec2 centre(static_cast<float>(rect.x + rect.width / 2), static_cast<float>(rect.y + rect.height / 2));
    glm::vec3 position = DetectorGameWorldUtils::VideoFrameSpaceToWorldSpace(*frameRectTransform, centre, detection.frameSize);
    // Replaces the rectangle's own z, which the mapping returns.
    position.z = 0.0f;
    transform().SetPosition(position);
    lastValidItemFrameTime = latest->frameTime;
    gameObject().SetActive(true);
}

}  // namespace Lumo
