/*
 * Turns a stream of pose detections into movement signals for one player's body point. The
 * constructor reads the labels, builds either one relative calculator or a set of rolling ones,
 * and subscribes to the pose stream last, so the first frame finds everything ready. Each frame
 * then passes a chain of checks; the first ones that pass go into estimating the player's height,
 * and later ones are handed to the calculators. Their signals are forwarded to the detector's own
 * emitEvent.
 */
#include "buildingblocks/posemotion/PoseMovementDetector.h"

#include "buildingblocks/followers/CustomLabelExtension.h"
#include "buildingblocks/followers/PoseNodeExtensions.h"
#include "buildingblocks/posemotion/MeasurementDirectionExtensions.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/base/Log.h"
#include "foundation/logging/Logger.h"
#include "gameruntime/definitions/PlayerExtensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Fizzmoor::Common {

namespace {

// A negative index marks a label that is not a body point, such as a player label. Labels picked
// with this test can therefore index the pose's nodes.
bool IsBodyKey(CustomLabel::Key key) { return CustomLabelExtension::GetPoseNodeIndex(key) >= 0; }

bool Contains(const std::vector<CustomLabel::Key>& keys, CustomLabel::Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// A null event leaves the detector inert: no labels, no calculators, no subscription. An unknown
// measurement direction throws out of BuildCalculators in rolling mode, before anything is
// subscribed to the pose stream.
PoseMovementDetector::PoseMovementDetector(std::shared_ptr<RBEvent> event, engine::CancellationToken ownerLifetime)
    : gameEvent(std::move(event)) {
    if (!gameEvent) return;
    ReadLabels();
    BuildCalculators();
    if (Lumo::CvDetectionManager* manager = gameEvent->detectionManager.get()) {
        // The callback captures this, which is why the destructor disposes the subscription and
        // the class can't be copied.
        poseSubscription_ = manager->capturePoseDetection.Subscribe(
            [this](std::shared_ptr<Lumo::PoseDetection> detection) {
                if (detection) HandlePoseDetection(*detection);
            });
        poseSubscription_.AddTo(ownerLifetime);
    }
}

PoseMovementDetector::~PoseMovementDetector() {
    // Stops incoming frames first, so none can reach the calculators during teardown.
    poseSubscription_.Dispose();
    for (const engine::Subscription& subscription : calculatorSubscriptions_) subscription.Dispose();
}

// Player1 wins if both player labels are present, and the first body label in each list is the one
// used. A missing player or main body label leaves poseLabelInfoFetched false, which makes
// HandlePoseDetection ignore all frames. A missing reference label is no error; it selects rolling
// mode.
void PoseMovementDetector::ReadLabels() {
    const std::vector<CustomLabel::Key>& targets = gameEvent->targetPoseLabels;
    if (Contains(targets, CustomLabel::Key::Player1)) {
        playerAgent = Agent::PlayerOne;
    } else if (Contains(targets, CustomLabel::Key::Player2)) {
        playerAgent = Agent::PlayerTwo;
    } else {
        engine::LogError(kPlayerLabelNotSet);
        return;
    }
    auto main = std::find_if(targets.begin(), targets.end(), IsBodyKey);
    if (main == targets.end()) {
        engine::LogError(kPoseNodeLabelNotSet);
        return;
    }
    mainPoseNodeLabel = *main;
    const std::vector<CustomLabel::Key>& references = gameEvent->relativeToPoseLabels;
    auto reference = std::find_if(references.begin(), references.end(), IsBodyKey);
    if (reference != references.end()) {
        relativePoseNodeLabel = *reference;
        hasRelativePoseNode = true;
    }
    poseLabelInfoFetched = true;
}

// Relative mode needs one calculator, because it measures an absolute distance on one axis.
// Rolling mode needs one per single direction, so Horizontal gives a left and a right calculator,
// each with its own history and able to signal separately.
void PoseMovementDetector::BuildCalculators() {
    auto forward = [this](const Unit&) { emitEvent.Publish(Unit{}); };
    if (hasRelativePoseNode) {
        relativeDistanceCalculator = std::make_unique<RelativePoseDistanceCalculator>(
            gameEvent->measurementDirection, gameEvent->horizontalDistance, gameEvent->verticalDistance);
        calculatorSubscriptions_.push_back(relativeDistanceCalculator->emitEvent.Subscribe(forward));
        return;
    }
    for (MeasurementDirection direction :
         MeasurementDirectionExtensions::BrokenDownDirections(gameEvent->measurementDirection)) {
        calculators.push_back(std::make_unique<RollingPoseDistanceCalculator>(
            direction, gameEvent->timeWindow, gameEvent->horizontalDistance, gameEvent->verticalDistance));
        calculatorSubscriptions_.push_back(calculators.back()->emitEvent.Subscribe(forward));
    }
}

void PoseMovementDetector::HandlePoseDetection(const Lumo::PoseDetection& detection) {
    // Without this check the label fields could still hold their Player1 defaults, which name no
    // node to look up.
    if (!poseLabelInfoFetched) return;
    std::shared_ptr<Lumo::PlayerPose> playerPose = detection.GetPlayerPose(PlayerExtensions::Index(playerAgent));
    if (!playerPose || !playerPose->pose) return;
    const Lumo::Pose& pose = *playerPose->pose;
    const glm::vec2 frameSize = detection.frameSize;
    const double pixelsPerInch = pose.pixelsPerInch;
    // A pose without a usable scale measures nothing (and would divide by zero below).
    if (!(pixelsPerInch > 0.0) || !std::isfinite(pixelsPerInch) || !(frameSize.x > 0.0f)) return;
    // The limit grows with frame height: 4 pixels per inch at 144 rows, and 720 / (144 / 4) = 20
    // at 720 rows. A larger scale means the player is too close.
    if (pixelsPerInch > frameSize.y / (144.0 / maxPixelsPerInchIn144)) return;

    const Lumo::PoseNode& node = *pose.nodes[static_cast<size_t>(CustomLabelExtension::GetPoseNodeIndex(mainPoseNodeLabel))];
    if (!PoseNodeExtensions::IsDetectedAndValidForAgent(node, playerAgent, frameSize)) return;

    // Thresholds are fractions of the height, so nothing can be measured before it is known. The
    // frame that yields the height is used up by the estimate; measuring starts with a later one.
    // Any accepted height, from chest or knees, ends this phase.
    if (!(estimatedHeightInInch > 0.0f)) {
        CalculateEstimateHeightForPlayer(pose, frameSize, playerAgent, estimatedHeightInInch, estimatedHeightWithKnee);
        return;
    }

    if (hasRelativePoseNode) {
        const Lumo::PoseNode& reference =
            *pose.nodes[static_cast<size_t>(CustomLabelExtension::GetPoseNodeIndex(relativePoseNodeLabel))];
        if (PoseNodeExtensions::IsDetectedAndValidForAgent(reference, playerAgent, frameSize)) {
            relativeDistanceCalculator->CalculateDistanceBetweenPoseNodes(node, reference, pixelsPerInch,
                                                                          estimatedHeightInInch);
        }
        return;
    }

    const double frameTime = playerPose->frameTime;
    for (const std::unique_ptr<RollingPoseDistanceCalculator>& calculator : calculators) {
        // The time is advanced before the emptiness test, so that the test sees the history as it
        // stands for this frame.
        calculator->poseHistory.UpdateCurrentFrameTime(frameTime);
        if (calculator->poseHistory.items.empty()) {
            // The first node only becomes the reference. The calculator returns at once on an
            // empty history and never seeds it, so without this step it would never measure.
            calculator->poseHistory.Add(node, frameTime);
        } else {
            calculator->HandlePoseFrameForSingleDirectionalMovement(node, pixelsPerInch, estimatedHeightInInch, frameTime);
        }
    }
}

// Leaves both outputs untouched when no estimate is accepted, so the caller can simply try again
// with the next pose.
void PoseMovementDetector::CalculateEstimateHeightForPlayer(const Lumo::Pose& pose, glm::vec2 frameSize, Agent agent,
                                                            float& heightInInch, bool& heightWithKnee) {
    if (heightWithKnee) return;
    const double pixelsPerInch = pose.pixelsPerInch;
    if (!(pixelsPerInch > 0.0) || !std::isfinite(pixelsPerInch)) return;
    const Lumo::PoseNode& nose = pose.Nose();
    if (!PoseNodeExtensions::IsDetectedAndValidForAgent(nose, agent, frameSize)) return;
    const Lumo::PoseNode& chest = pose.Chest();
    // A leaning head shortens the vertical nose-chest span and would give too small a height. This
    // return skips the knee estimate as well.
    if (std::abs(nose.x - chest.x) > 15) return;

    if (PoseNodeExtensions::IsDetectedAndValidForAgent(chest, agent, frameSize)) {
        // Pixel y grows downwards, so an upright player gives a positive span: 60 pixels at 10 per
        // inch is 6 inches, and 6 / 0.1 = 60 inches tall. An upside-down pose comes out negative
        // and fails the range test.
        const float height = static_cast<float>((chest.y - nose.y) / noseChestRatio / pixelsPerInch);
        Logger::Log(fmt::format("Estimated height (nose-chest) = {}", height));
        if (height >= minHeight && height <= maxHeight) heightInInch = height;
    }
    const Lumo::PoseNode& leftKnee = pose.LeftKnee();
    const Lumo::PoseNode& rightKnee = pose.RightKnee();
    if (PoseNodeExtensions::IsDetectedAndValidForAgent(leftKnee, agent, frameSize) &&
        PoseNodeExtensions::IsDetectedAndValidForAgent(rightKnee, agent, frameSize)) {
        // Averaging evens out one knee being higher. Knees at 480 and 500 with the nose at 100
        // give 390 pixels; at 10 per inch that is 39 / 0.65 = 60 inches, replacing a chest
        // estimate from the same pose.
        const double kneeY = (leftKnee.y + rightKnee.y) / 2.0;
        const float height = static_cast<float>((kneeY - nose.y) / noseKneeRatio / pixelsPerInch);
        Logger::Log(fmt::format("Estimated height (nose-knee) = {}", height));
        if (height >= minHeight && height <= maxHeight) {
            heightInInch = height;
            heightWithKnee = true;
        }
    }
}

}  // namespace Fizzmoor::Common
