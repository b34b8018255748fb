/*
 * Start-up gathers the paddles' colliders and switches off contact with the thrower; each physics
 * step then compares the ball's velocity with the thresholds and switches contact with those
 * paddles. isIgnoringCollisions remembers what was last applied, so it must change together with
 * the switches.
 */
#include "minigames/common/SnowballBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace Fizzmoor::Common {

std::vector<Agent> SnowballBehaviour::GetPlayerAgent() { return {Agent::PlayerOne, Agent::PlayerTwo}; }

bool SnowballBehaviour::ShouldIgnoreHands(float vx, float vy) const {
    if (vy < verticalSpeedThresholdToIgnore) return false;
    // With the default thresholds, player one's ball at (8, 3) passes through and at (8, 1) does
    // not; player two's needs vx of -7 or less.
    return player == Agent::PlayerOne ? vx >= horizontalSpeedThresholdToIgnore : vx <= -horizontalSpeedThresholdToIgnore;
}

void SnowballBehaviour::OnCreated() {
    if (!targetCollider) targetCollider = GetComponent<engine::Collider2D>();
    if (!targetRigidbody) targetRigidbody = GetComponent<engine::Rigidbody2D>();
}

void SnowballBehaviour::OnStarted() {
    handCollidersToIgnore.clear();
    // Paddles are looked up once, so one that appears later is not in the list.
    for (engine::GameObject* paddle : engine::GameObject::FindGameObjectsWithTag(kPaddleTag)) {
        if (engine::Collider2D* collider = paddle->GetComponent<engine::Collider2D>()) handCollidersToIgnore.emplace_back(collider);
    }
    engine::Collider2D* own = targetCollider.get();
    if (!own) return;
    engine::GameObject* thrower = engine::GameObject::FindWithTag(player == Agent::PlayerOne ? "Player1" : "Player2");
    if (!thrower) return;
    // This pair is never switched back here, unlike the hands.
    if (engine::Collider2D* body = thrower->GetComponent<engine::Collider2D>()) engine::Physics2D::IgnoreCollision(*own, *body);
}

void SnowballBehaviour::OnPhysicsStep() {
    engine::Rigidbody2D* body = targetRigidbody.get();
    engine::Collider2D* own = targetCollider.get();
    // Returning before the flag changes leaves the switch pending until both parts exist.
    if (!body || !own) return;
    const glm::vec2 v = body->velocity();
    const bool ignore = ShouldIgnoreHands(v.x, v.y);
    if (ignore == isIgnoringCollisions) return;
    for (const engine::Ref<engine::Collider2D>& hand : handCollidersToIgnore) {
        if (engine::Collider2D* collider = hand.get()) engine::Physics2D::IgnoreCollision(*own, *collider, ignore);
    }
    isIgnoringCollisions = ignore;
}

}  // namespace Fizzmoor::Common
