#pragma once

#include "gameruntime/definitions/CustomLabel.h"

#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

#include <map>
#include <memory>
#include <vector>

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// Keeps one scene object per pose node of one player on the camera picture: each pose detection
// moves every detected node's object to its world position and shows it; a node not placed for
// `sampleTimeout` seconds of real time is hidden; a detection without the player hides the whole
// follower. Main thread.
class PoseFollower : public engine::Component {
public:
    static constexpr int kNodeCount = Lumo::Pose::nodeNumber;

    // The pose source; subscribed from OnStarted until destroyed.
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    // The camera picture; its rectangle height is the world height of the process frame.
    engine::Ref<engine::ui::RectTransform> videoFrameTransform;
    // The player slot followed.
    int poseIndex = 0;
    // Seconds of real time after which a node object not placed again is hidden.
    float sampleTimeout = 0.5f;
    // One object per pose node, in node order, each with a CustomLabel (scene content).
    std::vector<engine::Ref<engine::GameObject>> poseNodes;
    bool overridePositionOnLostDetection = false;
    glm::vec2 defaultPositionOnLostDetection{0.0f};
    // Node index -> real time since start-up (seconds) of its last placement.
    std::map<int, double> lastUpdateTimes;
    // After each detection: the followed pose (null without one) and the process-frame size.
    engine::Event<std::shared_ptr<Lumo::Pose>, glm::vec2> onPoseNodePositionsUpdated;

    // The rectangle height of videoFrameTransform; 0 without one.
    float Height() const;

    // The first node object whose CustomLabel has `key`; null when none.
    engine::GameObject* GetPoseNodeObject(CustomLabel::Key key) const;
    // A process-frame pixel to world space for a picture Height() high with its bottom centre at
    // the world origin.
    glm::vec3 GetWorldPositionForPoseNode(const cv::Point2d& point, glm::vec2 frameSize) const;

    // One pose frame; null stands for a missing detection. Called by the detection manager's
    // pose event.
    void HandlePoseDetection(const std::shared_ptr<Lumo::PoseDetection>& detection);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::EventHandle poseHandle_ = 0;
    engine::Ref<Lumo::CvDetectionManager> subscribedManager_;
};

}  // namespace Fizzmoor::Common
