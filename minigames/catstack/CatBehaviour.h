#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <vector>

namespace engine {
class Animator;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::CatStack {

// A cat of the cat-stacking game. It walks towards the middle on its own, carried by its owner's
// saucer (made at start, 0.7 units above it); the owner is the PlayerOne or PlayerTwo label on the
// cat, and the event components of the other player are switched off. A wall ahead turns it round
// (a falling cat keeps falling), the pillow ("Target") squashes once. The scene calls Jump on the owner's drop event, Land when it
// touches the stack and WalkAway when it touches the ground.
//
// Walking (carried) -> Jump -> falling -> Land (final) or WalkAway (final); WalkAway happens at
// most once, whatever came before. While carried the scene's body is held at its height (a frozen
// y and rotation), which Jump releases.
class CatBehaviour : public engine::Component {
public:
    static constexpr const char* kFalling = "Falling";
    static constexpr const char* kLandingOnSafely = "LandingOnSafely";
    static constexpr const char* kLandingFailed = "LandingFailed";
    static constexpr const char* kCollide = "Collide";
    static constexpr const char* kCollisionFreeLayer = "CollisionFree";
    static constexpr const char* kWallTag = "Wall";
    static constexpr const char* kTargetTag = "Target";
    static constexpr float kSaucerHeight = 0.7f;
    static constexpr float kFloatingSaucerGravity = -0.5f;

    engine::Prefab p1UfoTemplate;
    engine::Prefab p2UfoTemplate;
    engine::Ref<engine::Rigidbody2D> rigidbody2d;
    float minSpeed = 2.0f;
    float maxSpeed = 5.0f;
    engine::Ref<engine::Animator> animator;
    std::vector<engine::Ref<engine::Component>> p1Components;
    std::vector<engine::Ref<engine::Component>> p2Components;
    engine::Event<> onHitGround;
    engine::Event<> onHitStack;

    bool jumped = false;
    bool landed = false;
    bool walkingAway = false;
    bool hitPillow = false;
    // +1 walking right, -1 walking left.
    int facingDirection = 1;

    // The owner's drop: the saucer lets go and floats away, the cat falls. A cat that already
    // dropped ignores later drops.
    void Jump();
    // Touched the stack: only after Jump and once.
    void Land();
    // Touched the ground: once, whatever came before.
    void WalkAway();

    void OnStarted() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

private:
    void SetUpEvents();
    // A new random speed in facingDirection; `keepFalling` keeps the vertical speed.
    void Walk(bool keepFalling = false);
    void Mirror();
    void MoveToCollisionFreeLayer(engine::GameObject& object) const;
    void SetTrigger(const char* name);
};

}  // namespace Fizzmoor::CatStack
