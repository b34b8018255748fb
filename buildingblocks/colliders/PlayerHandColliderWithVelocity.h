#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <glm/vec3.hpp>

#include <optional>

namespace Fizzmoor::Common {

// A hand that chases its body-point object through its 2D rigid body's velocity (critically
// damped smoothing), so the physics world sees a real moving body. Its collider stays off until
// ActivateHands; a side constraint can keep it on its player's half (player 0 at x <= 0, any
// other at x >= 0). Needs a Rigidbody2D and a Collider2D on its object. Main thread.
class PlayerHandColliderWithVelocity : public engine::Component {
public:
    // Smooth time of the chase, seconds.
    static constexpr float dampingTimeWindow = 0.05f;

    // The hand or body-point object followed.
    engine::Ref<engine::GameObject> inputNode;
    // The hand's picture, shown when created.
    engine::Ref<engine::GameObject> image;
    // Smoothing state, world units per second.
    glm::vec3 velocity{0.0f};
    engine::Rigidbody2D* rigidBody = nullptr;
    engine::Collider2D* mCollider = nullptr;
    // The side constraint's player; none leaves the hand free.
    std::optional<int> playerIndex;

    // The hand's vertical speed (negative moving down).
    float velocityY() const { return velocity.y; }

    // Switches the collider on and sets (or, with none, clears) the side constraint.
    void ActivateHands(std::optional<int> playerIndexForHorizontalConstraint);
    // Moves the hand at once to inputNode's position.
    void TeleportToInputNode();

    void OnCreated() override;
    void OnFrame() override;

    ~PlayerHandColliderWithVelocity() override = 0;
};

inline PlayerHandColliderWithVelocity::~PlayerHandColliderWithVelocity() = default;

}  // namespace Fizzmoor::Common
