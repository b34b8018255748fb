#pragma once

#include "buildingblocks/posemotion/RelativePoseDistanceCalculator.h"
#include "buildingblocks/posemotion/RollingPoseDistanceCalculator.h"

#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Cancellation.h"
#include "engine/reactive/Subscription.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "gameruntime/definitions/Agent.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/eventbus/RBEvent.h"

#include <glm/vec2.hpp>

#include <memory>
#include <variant>
#include <vector>

namespace Fizzmoor::Common {

// Watches one body point of one player for a movement set in a MovementDistance record: a distance
// along a direction within `timeWindow` seconds (rolling mode, one calculator per single direction)
// or a move away from a reference body point (relative mode). Distances are in inches, compared
// with fractions of the player's standing height, estimated once from the first usable poses.
// Frames too close to the camera, without the player, or with the node undetected or on the other
// player's half are skipped. Every calculator signal is published on `emitEvent`.
//
// Owned by one trigger; the pose subscription ends with the owner's token or with the detector,
// whichever comes first. Main thread (pose detections arrive on it).
class PoseMovementDetector {
public:
    using Unit = std::monostate;

    static constexpr const char* kPlayerLabelNotSet = "Player label is not set.";
    static constexpr const char* kPoseNodeLabelNotSet = "Pose node label is not set.";

    static constexpr float minHeight = 40.0f;
    static constexpr float maxHeight = 80.0f;
    static constexpr double maxPixelsPerInchIn144 = 4.0;
    static constexpr float noseKneeRatio = 0.65f;
    static constexpr float noseChestRatio = 0.1f;

    // Reads the labels and builds the calculators from the record; subscribes to the record's
    // detection manager (none: the detector never signals) until `ownerLifetime` is cancelled.
    explicit PoseMovementDetector(std::shared_ptr<RBEvent> gameEvent, engine::CancellationToken ownerLifetime = {});
    ~PoseMovementDetector();
    PoseMovementDetector(const PoseMovementDetector&) = delete;
    PoseMovementDetector& operator=(const PoseMovementDetector&) = delete;

    // One message per calculator signal; the owning trigger publishes on each.
    AsyncMessageBroker<Unit> emitEvent;
    // The height came from the nose-knee estimate (then it is final).
    bool estimatedHeightWithKnee = false;
    // Standing height in inches; 0 while not yet known.
    float estimatedHeightInInch = 0.0f;
    std::shared_ptr<RBEvent> gameEvent;
    std::vector<std::unique_ptr<RollingPoseDistanceCalculator>> calculators;
    std::unique_ptr<RelativePoseDistanceCalculator> relativeDistanceCalculator;
    bool poseLabelInfoFetched = false;
    Agent playerAgent = Agent::Environment;
    CustomLabel::Key mainPoseNodeLabel = CustomLabel::Key::Player1;
    CustomLabel::Key relativePoseNodeLabel = CustomLabel::Key::Player1;
    bool hasRelativePoseNode = false;

    // One pose frame; the detection manager's pose event calls it.
    void HandlePoseDetection(const Lumo::PoseDetection& detection);

    // Standing height from one pose: nose to chest (÷ 0.1) and nose to the knees (÷ 0.65), in
    // inches, accepted within [40, 80]; the knee estimate wins and ends estimating. Nodes must be
    // detected on the agent's half; the nose and chest must be within 15 pixels horizontally.
    static void CalculateEstimateHeightForPlayer(const Lumo::Pose& pose, glm::vec2 frameSize, Agent agent,
                                                 float& heightInInch, bool& heightWithKnee);

private:
    void ReadLabels();
    void BuildCalculators();

    engine::Subscription poseSubscription_;
    std::vector<engine::Subscription> calculatorSubscriptions_;
};

}  // namespace Fizzmoor::Common
