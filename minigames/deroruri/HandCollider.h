#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class Collider2D;
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::DeroRuri {

// One hand of a player: a 2D body that chases its hand node (critically damped over 0.05 s, by
// setting its velocity), switched on only while wholly on its player's half, reporting every
// contact with a fish. Main thread.
class HandCollider : public engine::Component {
public:
    static constexpr float dampingTimeWindow = 0.05f;
    static constexpr const char* kFishTag = "NestAttacker";

    // (fish object identity, first contact point).
    engine::Event<int, glm::vec2> fishSlapped;
    engine::Ref<engine::GameObject> inputNode;
    engine::Ref<engine::Collider2D> mCollider;
    engine::Ref<engine::Rigidbody2D> mRigidBody;
    glm::vec3 velocity{0.0f};

    void OnCreated() override;
    void OnFrame() override;
    // Player 0: enabled while the collider's right edge is at x <= 0; others: its left edge >= 0.
    void UpdateColliderState(int playerIndex);
    void OnContactBegan2D(const engine::Collision2D& collision) override;

private:
    float halfWidth_ = 0.0f;
    float centreOffset_ = 0.0f;
};

}  // namespace Fizzmoor::DeroRuri
