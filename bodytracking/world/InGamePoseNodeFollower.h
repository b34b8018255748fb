#pragma once

#include <cstdint>

#include "bodytracking/world/InGamePoseUtils.h"
#include "engine/core/Component.h"
#include "engine/reactive/Subscription.h"

namespace engine::ui {
class RectTransform;
}

namespace Lumo {

class CvDetectionManager;
class PoseDetection;

// Puts its object on one pose node or hand box of one player, mapped onto the camera picture's
// rectangle; hides the object half a second (real time) after the last hit and shows it again
// at the next one. Main thread.
class InGamePoseNodeFollower : public engine::Component {
public:
    static constexpr double nodeExpiryTime = 0.5;

    engine::ui::RectTransform* frameRectTransform = nullptr;
    float zOffset = 0;
    bool useZ = false;
    CvDetectionManager* cvDetectionManager = nullptr;
    InGamePoseUtils::PoseNodeType type = InGamePoseUtils::PoseNodeType::Classic;
    int32_t nodeIndex = 0;
    int32_t handIndex = 0;
    int32_t playerIndex = 0;
    bool hideOnStart = false;
    // Real-time seconds of the last hit; -1 before the first.
    double lastValidNodeTime = -1;

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void HandlePoseDetection(const PoseDetection& poseDetection);

private:
    engine::Subscription subscription_;
    bool warned_ = false;
};

}  // namespace Lumo
