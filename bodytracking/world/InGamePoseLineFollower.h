#pragma once

#include <cstdint>
#include <vector>

#include "bodytracking/world/InGamePoseUtils.h"
#include "engine/core/Component.h"
#include "engine/reactive/Subscription.h"

namespace engine {
class LineRenderer;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace Lumo {

class CvDetectionManager;
class PoseDetection;

// Draws a line through pose points of one player, in order, up to the first point not found.
// Main thread.
class InGamePoseLineFollower : public engine::Component {
public:
    engine::ui::RectTransform* frameRectTransform = nullptr;
    float zOffset = 0;
    bool useZ = false;
    CvDetectionManager* cvDetectionManager = nullptr;
    engine::LineRenderer* lineRenderer = nullptr;
    int32_t playerIndex = 0;
    std::vector<InGamePoseUtils::PoseLineCheckPoint> checkPoints;

    void OnCreated() override;
    void OnDestroyed() override;

    void HandlePoseDetection(const PoseDetection& poseDetection);

private:
    engine::Subscription subscription_;
    bool warned_ = false;
};

}  // namespace Lumo
