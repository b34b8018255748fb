#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/Agent.h"

#include <vector>

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

// A thrown snowball that passes through the hands: it never touches its own thrower's body
// (tagged "Player1" / "Player2"), and ignores every hand (tagged "Paddle") while it flies fast
// enough up and away from its thrower (player one: towards +x, player two: towards -x). The
// collision switches change only when that decision changes. Main thread.
class SnowballBehaviour : public engine::Component {
public:
    static constexpr const char* kPaddleTag = "Paddle";

    engine::Ref<engine::Collider2D> targetCollider;
    engine::Ref<engine::Rigidbody2D> targetRigidbody;
    float horizontalSpeedThresholdToIgnore = 7.0f;
    float verticalSpeedThresholdToIgnore = 2.0f;
    Agent player = Agent::PlayerOne;
    bool isIgnoringCollisions = false;
    std::vector<engine::Ref<engine::Collider2D>> handCollidersToIgnore;

    // The players a snowball may belong to.
    static std::vector<Agent> GetPlayerAgent();
    // Whether this snowball, moving at (vx, vy), passes through the hands.
    bool ShouldIgnoreHands(float vx, float vy) const;

    void OnCreated() override;
    void OnStarted() override;
    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::Common
