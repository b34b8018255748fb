#pragma once

#include "buildingblocks/followers/CustomLabelExtensions.h"

#include "bodytracking/records/PoseDetection.h"
#include "engine/anim/Ease.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Subscription.h"
#include "gameruntime/definitions/Agent.h"
#include "gameruntime/eventbus/MeasurementDirection.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// Places its body relative to an anchor by how far two groups of body points are apart: the
// distance between the groups' means (x for Horizontal, y otherwise), as a fraction of the
// player's standing height, clamped into `ratioOfHeightRange` and remapped through `curve` onto
// horizontal and vertical bounds. Moves by velocity toward anchor + offset + constant offset.
// Subscribes to the first detection manager of the scene on its first frame. Main thread.
class RemappedRelativePositionOffsetFollower : public engine::Component {
public:
    engine::Ref<engine::GameObject> anchorTransform;
    glm::vec3 constantOffset{0.0f};
    Agent player = Agent::PlayerOne;
    std::vector<CustomLabelExtensions::PoseNodeKey> referenceNodeKeys;
    std::vector<CustomLabelExtensions::PoseNodeKey> relativeNodeKeys;
    // Horizontal measures along x, every other value along y.
    MeasurementDirection measurementDirection = MeasurementDirection::Vertical;
    glm::vec2 ratioOfHeightRange{0.0f, 1.0f};
    engine::Ease curve = engine::Ease::Linear;
    bool remapMovementToHorizontal = false;
    bool inverseRemapHorizontal = false;
    glm::vec2 horizontalRemapBounds{0.0f};
    bool remapMovementToVertical = false;
    bool inverseRemapVertical = false;
    glm::vec2 verticalRemapBounds{0.0f};
    bool snapToGrid = false;
    float gridSize = 1.0f;
    float dampingTimeWindow = 0.05f;

    engine::Ref<Lumo::CvDetectionManager> detectionManager;
    glm::vec3 velocity{0.0f};
    engine::Ref<engine::Rigidbody2D> mRigidBody;
    bool estimatedHeightWithKnee = false;
    float estimatedHeightInInch = 0.0f;
    glm::vec3 offsetFromReferenceTransform{0.0f};
    std::vector<int> referenceNodeIndices;
    std::vector<int> relativeNodeIndices;
    std::vector<int> allRequiredNodeIndices;

    // (|mean x of reference - mean x of relative|, same for y) / pixels per inch.
    static glm::vec2 CalculateDistanceInInchBetweenPoseNodes(const std::vector<const Lumo::PoseNode*>& referenceNodes,
                                                             const std::vector<const Lumo::PoseNode*>& relativeNodes,
                                                             double pixelsPerInch);

    void HandlePoseDetection(const Lumo::PoseDetection& detection);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Subscription poseSubscription_;
};

}  // namespace Fizzmoor::Common
