#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine::ui {
class RectTransform;
}

namespace Fizzmoor::Common {

class ARGameCore;
class PoseBox;
class PoseCircle;
class TwoPlayerAreaTransform;

// Gathers the pose boxes and circles on its object, moves them into the game's play area with the
// object's two-player area transform, and tells whether any of them overlaps a list of target
// bounds (faces touching count). Main thread.
class AvoidPoseController : public engine::Component {
public:
    // The single-player core (found in the scene at start when not set).
    engine::Ref<ARGameCore> gameCore;
    // The core's camera picture (taken from the core at start when not set): its width x local x
    // scale is the area's.
    engine::Ref<engine::ui::RectTransform> videoFrameTransform;
    bool avoidPoseBox = true;
    bool avoidPoseCircle = true;
    std::vector<engine::Ref<PoseBox>> poseBoxes;
    std::vector<engine::Ref<PoseCircle>> poseCircles;
    engine::Ref<TwoPlayerAreaTransform> transformer;

    float AreaWidth() const;
    bool OverLapWithTargets(const std::vector<engine::Bounds>& targets) const;
    std::vector<engine::Bounds> GetAllBounds() const;
    std::vector<engine::Bounds> GetAllBoxBounds() const;
    std::vector<engine::Bounds> GetAllCircleBounds() const;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
