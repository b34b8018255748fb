/*
 * Converts body measurements into an offset when a detection arrives and steers toward it once a
 * frame. OnStarted resolves the keys to node indexes and subscribes; HandlePoseDetection then
 * writes offsetFromReferenceTransform, which OnFrame adds to the anchor's position. A detection
 * that fails a check leaves the last offset in force, so the body keeps heading for the last good
 * target.
 */
#include "buildingblocks/posefollowers/RemappedRelativePositionOffsetFollower.h"

#include "buildingblocks/followers/PoseDetectionExtensions.h"
#include "buildingblocks/posefollowers/PoseNodeFollower.h"
#include "buildingblocks/posemotion/PoseMovementDetector.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/base/SmoothDamp.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "foundation/util/Vector2Extension.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace Fizzmoor::Common {

glm::vec2 RemappedRelativePositionOffsetFollower::CalculateDistanceInInchBetweenPoseNodes(
    const std::vector<const Lumo::PoseNode*>& referenceNodes, const std::vector<const Lumo::PoseNode*>& relativeNodes,
    double pixelsPerInch) {
    auto mean = [](const std::vector<const Lumo::PoseNode*>& nodes) {
        glm::dvec2 sum(0.0);
        for (const Lumo::PoseNode* node : nodes) sum += glm::dvec2(node->x, node->y);
        // An empty group gives (0, 0) instead of a division by zero.
        return nodes.empty() ? sum : sum / static_cast<double>(nodes.size());
    };
    // The absolute value drops the direction: a wrist 20 pixels above or below the hip gives 10
    // inches at 2 pixels per inch.
    const glm::dvec2 distance = glm::abs(mean(referenceNodes) - mean(relativeNodes)) / pixelsPerInch;
    return glm::vec2(distance);
}

void RemappedRelativePositionOffsetFollower::OnStarted() {
    mRigidBody = gameObject().GetComponent<engine::Rigidbody2D>();
    // Emptied first because the loops below append; a second run would otherwise double the lists.
    referenceNodeIndices.clear();
    relativeNodeIndices.clear();
    for (const auto& key : referenceNodeKeys) referenceNodeIndices.push_back(CustomLabelExtensions::GetPoseNodeIndex(key));
    for (const auto& key : relativeNodeKeys) relativeNodeIndices.push_back(CustomLabelExtensions::GetPoseNodeIndex(key));
    allRequiredNodeIndices = referenceNodeIndices;
    allRequiredNodeIndices.insert(allRequiredNodeIndices.end(), relativeNodeIndices.begin(), relativeNodeIndices.end());
    Lumo::CvDetectionManager* manager = engine::FindObjectOfType<Lumo::CvDetectionManager>(true);
    detectionManager = manager;
    if (manager) {
        // The callback captures this, so the subscription must end before the component does;
        // OnDestroyed disposes of it.
        poseSubscription_ = manager->capturePoseDetection.Subscribe([this](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (detection) HandlePoseDetection(*detection);
        });
    }
}

void RemappedRelativePositionOffsetFollower::OnDestroyed() { poseSubscription_.Dispose(); }

void RemappedRelativePositionOffsetFollower::HandlePoseDetection(const Lumo::PoseDetection& detection) {
    std::shared_ptr<Lumo::PlayerPose> playerPose;
    std::map<int, std::shared_ptr<Lumo::PoseNode>> nodes;
    // Distinct indexes only: a key listed twice (or in both groups) counts once for validity.
    std::vector<int> distinct;
    for (int index : allRequiredNodeIndices) {
        if (index >= 0 && std::find(distinct.begin(), distinct.end(), index) == distinct.end()) distinct.push_back(index);
    }
    // Fills playerPose and nodes; the last argument limits the pixels per inch that are accepted.
    PoseDetectionExtensions::GetValidatedPlayerPoseAndNode(detection, player, distinct, playerPose, nodes,
                                                           PoseMovementDetector::maxPixelsPerInchIn144);
    if (!playerPose || !playerPose->pose) return;
    const Lumo::Pose& pose = *playerPose->pose;
    // Written as a negation so that NaN is rejected along with zero and negative values; infinity
    // would shrink any distance to 0.
    if (!(pose.pixelsPerInch > 0.0) || !std::isfinite(pose.pixelsPerInch)) return;
    // The height is estimated only until one succeeds and is then reused, so a later change in the
    // player's posture does not alter the scale.
    if (!(estimatedHeightInInch > 0.0f)) {
        PoseMovementDetector::CalculateEstimateHeightForPlayer(pose, detection.frameSize, player, estimatedHeightInInch,
                                                              estimatedHeightWithKnee);
        if (!(estimatedHeightInInch > 0.0f)) return;
    }
    // With fewer nodes than distinct indexes the detection is dropped here, since at() below
    // throws for a missing index.
    if (nodes.size() < distinct.size()) return;

    std::vector<const Lumo::PoseNode*> reference;
    std::vector<const Lumo::PoseNode*> relative;
    for (int index : referenceNodeIndices) reference.push_back(nodes.at(index).get());
    for (int index : relativeNodeIndices) relative.push_back(nodes.at(index).get());
    if (reference.empty() || relative.empty()) return;
    const glm::vec2 inches = CalculateDistanceInInchBetweenPoseNodes(reference, relative, pose.pixelsPerInch);
    const float along = measurementDirection == MeasurementDirection::Horizontal ? inches.x : inches.y;
    // For 10 inches and a height of 50 the ratio is 0.2; 40 inches give 0.8, which a range of 0 to
    // 0.5 cuts to 0.5.
    const float r = Utils::Vector2Extension::Clamp(ratioOfHeightRange, along / estimatedHeightInInch);

    float x = 0.0f;
    if (remapMovementToHorizontal) {
        // Mirrors the ratio inside its range first, so that the largest distance gives the start
        // of the bounds.
        const float input = inverseRemapHorizontal ? Utils::Vector2Extension::InverseInRange(ratioOfHeightRange, r) : r;
        x = Utils::Vector2Extension::Remap(ratioOfHeightRange, input, horizontalRemapBounds, curve);
    }
    float y = 0.0f;
    if (remapMovementToVertical) {
        const float input = inverseRemapVertical ? Utils::Vector2Extension::InverseInRange(ratioOfHeightRange, r) : r;
        y = Utils::Vector2Extension::Remap(ratioOfHeightRange, input, verticalRemapBounds, curve);
    }
    // An axis without remapping contributes 0 and follows the anchor plus constantOffset alone.
    offsetFromReferenceTransform = {x, y, 0.0f};
}

void RemappedRelativePositionOffsetFollower::OnFrame() {
    engine::GameObject* anchor = anchorTransform.get();
    if (!anchor) return;
    glm::vec3 target = anchor->transform().position() + offsetFromReferenceTransform + constantOffset;
    if (snapToGrid) {
        // Snaps the finished target, not the offset, so the grid is fixed in the world and does
        // not move with the anchor.
        target = {PoseNodeFollower::Snap(target.x, gridSize), PoseNodeFollower::Snap(target.y, gridSize),
                  PoseNodeFollower::Snap(target.z, gridSize)};
    }
    const glm::vec3 position = transform().position();
    const float dt = engine::Time::deltaTime();
    // Damping runs from the actual position, so a body held back by a contact is steered from
    // where it really is.
    engine::SmoothDamp(position.x, target.x, velocity.x, dampingTimeWindow, dt);
    engine::SmoothDamp(position.y, target.y, velocity.y, dampingTimeWindow, dt);
    engine::SmoothDamp(position.z, target.z, velocity.z, dampingTimeWindow, dt);
    if (engine::Rigidbody2D* body = mRigidBody.get()) body->SetVelocity({velocity.x, velocity.y});
}

}  // namespace Fizzmoor::Common
