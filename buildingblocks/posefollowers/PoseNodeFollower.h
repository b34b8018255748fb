#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/Agent.h"
#include "gameruntime/definitions/CustomLabel.h"

#include <glm/vec3.hpp>

namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

// Drives its 2D rigid body toward the on-screen object of one body point (found through the
// player's PoseFollower, or set in the scene) by velocity, so physics resolves its contacts. The
// followed position goes through an optional clamp, flips, linear remap and grid snap first;
// axes can be frozen and the vertical speed limited. Main thread.
class PoseNodeFollower : public engine::Component {
public:
    static constexpr const char* kNoPoseFollowerError = "Unable to find PoseFollower in scene";
    static constexpr const char* kNoInputNodeError = "Unable to find input GO for Pose Node: {} in scene";
    static constexpr const char* kHandTargetName = "Target";

    engine::Ref<engine::GameObject> inputNodeGO;
    bool automaticallyFindInputNode = false;
    Agent player = Agent::PlayerOne;
    CustomLabel::Key key = CustomLabel::Key::Nose;
    float dampingTimeWindow = 0.05f;
    bool setBoundary = false;
    glm::vec3 minBoundary{0.0f};
    glm::vec3 maxBoundary{0.0f};
    bool remapper = false;
    glm::vec3 offset{0.0f};
    glm::vec3 distanceMultiplier{1.0f};
    // Keep the body's own velocity on that axis.
    bool freezeX = false;
    bool freezeY = false;
    bool setMaxYMagnitude = false;
    float maxYMagnitude = 0.0f;
    // x negated; y mirrored inside the play area (10.8 - y).
    bool flipX = false;
    bool flipY = false;
    bool snapToGrid = false;
    float gridSize = 1.0f;
    glm::vec3 velocity{0.0f};
    engine::Ref<engine::Rigidbody2D> mRigidBody;

    // The object standing for `nodeLabel` of the agent's PoseFollower; logs and keeps none when
    // missing.
    void FindInputNodeGO(Agent playerAgent, CustomLabel::Key nodeLabel);
    void ToggleFlipX() { flipX = !flipX; }
    void ToggleFlipY() { flipY = !flipY; }

    // v rounded to the nearest multiple of `grid`, halves to even.
    static float Snap(float v, float grid);

    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
