/*
 * Moves a set of scene objects onto the nodes of one player's pose. Starting subscribes to the
 * manager's pose events, and each event places the objects of detected nodes and stamps the time
 * per node index in lastUpdateTimes. The per-frame step reads those stamps and hides objects whose
 * node has not been seen for longer than sampleTimeout. Destruction removes the subscription.
 */
#include "buildingblocks/followers/PoseFollower.h"

#include "buildingblocks/followers/PointExtension.h"

#include "bodytracking/detection/CvDetectionManager.h"

#include "engine/time/Time.h"

#include <algorithm>

namespace Fizzmoor::Common {

// Without a picture the height is 0, which makes the scale 0 and puts converted points at the
// world origin.
float PoseFollower::Height() const {
    engine::ui::RectTransform* rect = videoFrameTransform.get();
    return rect ? rect->rect().height : 0.0f;
}

// Searches by label, not by index; the first match wins and empty references are passed over.
engine::GameObject* PoseFollower::GetPoseNodeObject(CustomLabel::Key key) const {
    for (const engine::Ref<engine::GameObject>& node : poseNodes) {
        engine::GameObject* object = node.get();
        if (!object) continue;
        const CustomLabel* label = object->GetComponent<CustomLabel>();
        if (label && label->HasLabel(key)) return object;
    }
    return nullptr;
}

glm::vec3 PoseFollower::GetWorldPositionForPoseNode(const cv::Point2d& point, glm::vec2 frameSize) const {
    return PointExtension::ConvertPoseNodePointToWorldSpace(point, frameSize, Height());
}

void PoseFollower::HandlePoseDetection(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!IsAlive()) return;
    std::shared_ptr<Lumo::Pose> pose;
    // A negative poseIndex follows nobody and takes the same path as a lost pose.
    if (detection && poseIndex >= 0) {
        if (std::shared_ptr<Lumo::PlayerPose> playerPose = detection->GetPlayerPose(poseIndex)) pose = playerPose->pose;
    }
    const glm::vec2 frameSize = detection ? detection->frameSize : glm::vec2(0.0f);

    if (pose) {
        gameObject().SetActive(true);
        const double now = engine::Time::realtimeSinceStartup();
        const size_t count = std::min(poseNodes.size(), static_cast<size_t>(kNodeCount));
        // Runs over the whole pose, not just the first count objects, so a node without an object
        // still gets its time stamped.
        for (size_t i = 0; i < static_cast<size_t>(kNodeCount); ++i) {
            const std::shared_ptr<Lumo::PoseNode>& node = pose->nodes[i];
            // An undetected node keeps its object's place and old stamp, so a short dropout
            // doesn't flicker; OnFrame hides it once the timeout passes.
            if (!node || !node->isDetected) continue;
            lastUpdateTimes[static_cast<int>(i)] = now;
            engine::GameObject* object = i < count ? poseNodes[i].get() : nullptr;
            if (!object) continue;
            object->transform().SetPosition(GetWorldPositionForPoseNode(node->ToPoint(), frameSize));
            object->SetActive(true);
        }
    } else {
        gameObject().SetActive(false);
        if (overridePositionOnLostDetection) {
            for (const engine::Ref<engine::GameObject>& node : poseNodes) {
                if (engine::GameObject* object = node.get()) {
                    object->transform().SetPosition({defaultPositionOnLostDetection, 0.0f});
                }
            }
        }
    }

    // Also raised when the pose is lost, so handlers must accept a null pose, and a zero frame
    // size when there was no detection.
    if (onPoseNodePositionsUpdated.HasHandlers()) onPoseNodePositionsUpdated.Invoke(pose, frameSize);
}

void PoseFollower::OnFrame() {
    const double now = engine::Time::realtimeSinceStartup();
    const size_t count = std::min(poseNodes.size(), static_cast<size_t>(kNodeCount));
    for (size_t i = 0; i < count; ++i) {
        engine::GameObject* object = poseNodes[i].get();
        if (!object || !object->activeSelf()) continue;
        auto placed = lastUpdateTimes.find(static_cast<int>(i));
        // A node never stamped is hidden at once. With a timeout of 0.5, one last seen at 10.0
        // stays up to 10.5 and is hidden on the first frame after it.
        if (placed == lastUpdateTimes.end() || now - placed->second > sampleTimeout) object->SetActive(false);
    }
}

void PoseFollower::OnStarted() {
    Lumo::CvDetectionManager* manager = cvDetectionManager.get();
    if (!manager) return;
    // Kept apart from cvDetectionManager so that the handle is later removed from the manager that
    // issued it, even if the field is reassigned.
    subscribedManager_ = manager;
    poseHandle_ = manager->capturePoseDetection.Add(
        [this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePoseDetection(detection); }, this);
}

void PoseFollower::OnDestroyed() {
    // The reference is empty if the manager went first, and then there is nothing to remove.
    if (Lumo::CvDetectionManager* manager = subscribedManager_.get()) manager->capturePoseDetection.Remove(poseHandle_);
    subscribedManager_.reset();
    poseHandle_ = 0;
}

}  // namespace Fizzmoor::Common
