#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

#include <functional>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

class ARGameCore;

// What PoseFirstDifferenceHelper measures: the listed nodes (or all 18 with `fullBody`) of one
// player slot.
struct PoseFirstDifferenceConfig {
    std::vector<int> nodes;
    bool fullBody = false;
    int playerIndex = 0;
};

// How much a player moved between two consecutive pose detections, in inches: the mean of the
// summed x and summed y changes of the measured nodes, each pose at its own scale. Nodes missing in
// either pose are skipped; with `fullBody` any missing node skips the detection. Main thread.
class PoseFirstDifferenceHelper : public engine::Component {
public:
    static constexpr const char* kCoreObjectName = "ARGameCore";
    static constexpr const char* kNoCoreError = "PoseFirstDifferenceHelper: no ARGameCore in the scene";

    std::function<void(float)> didCalculateFirstDifference;
    engine::Ref<ARGameCore> gameCore;
    PoseFirstDifferenceConfig config;
    std::shared_ptr<Lumo::PlayerPose> previousPose;

    // Stores the configuration and listens to the poses of the scene object "ARGameCore"'s core;
    // without one it logs an error and does nothing.
    void Initialize(PoseFirstDifferenceConfig configuration);
    // The same with the pose source given (none: the error).
    void Initialize(PoseFirstDifferenceConfig configuration,
                    engine::Event<std::shared_ptr<Lumo::PoseDetection>>* didCapturePose);
    void HandlePoseDetection(const std::shared_ptr<Lumo::PoseDetection>& detection);

    void OnDestroyed() override;

private:
    engine::Subscription poseSubscription_;
};

}  // namespace Fizzmoor::Common
