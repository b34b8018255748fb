/*
 * Turns the tracked heights of hands and chest into an arms-up state, and touches of the ball into
 * an upward impulse. OnFrame samples the pose and stores one flag per arm; OnContactBegan2D reads
 * those flags later, so a hit uses the last sampled pose rather than the pose at the moment of
 * contact. OnCreated must hash the parameter names before the other methods use them.
 */
#include "minigames/volleyball/DevidozBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <glm/trigonometric.hpp>

#include <cmath>

namespace Fizzmoor::Volleyball {

void DevidozBehaviour::OnCreated() {
    walkAnimHash = engine::Animator::StringToHash(kIsWalking);
    tossAnimHash = engine::Animator::StringToHash(kTossBall);
    isArmUpAnimHash = engine::Animator::StringToHash(kIsArmUp);
    GameControlledBehaviour::OnCreated();
}

void DevidozBehaviour::OnStarted() {
    if (engine::Animator* a = animator.get()) a->SetBool(walkAnimHash, true);
}

void DevidozBehaviour::OnFrame() {
    if (engine::Time::frameCount() % armCheckInterval != 0) return;
    const engine::GameObject* c = chest.get();
    if (!c) return;
    const float chestY = c->transform().position().y;
    // A missing hand counts as down, while a missing chest returns above and keeps the last flags.
    isLeftArmUp = leftHand && chestY <= leftHand->transform().position().y;
    isRightArmUp = rightHand && chestY <= rightHand->transform().position().y;
    if (engine::Animator* a = animator.get()) a->SetBool(isArmUpAnimHash, IsArmsUp());
}

void DevidozBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!Fizzmoor::Common::GameStateExtensions::IsConsideredActive(currentGameState) || !collision.collider) return;
    const auto* label = collision.collider->gameObject().GetComponent<Fizzmoor::Common::ObjectLabel>();
    if (!label || !label->HasLabel(Fizzmoor::Common::ObjectLabel::Key::Ball)) return;
    // Listeners hear of the hit before the contact and body checks, so it is reported even when no
    // impulse follows.
    onHitBall.Invoke();
    const bool armsUp = IsArmsUp();
    if (armsUp) {
        if (engine::Animator* a = animator.get()) a->SetTrigger(tossAnimHash);
    }
    if (collision.contacts.empty()) return;
    // The normal points from the ball into the character, so its negative points away. Passing x
    // before y to atan2 makes 0 straight up: (0.71, 0.71) is 45 degrees, is cut to 38 and becomes
    // about (0.62, 0.79).
    glm::vec2 direction = -collision.contacts.front().normal;
    const float angle = glm::degrees(std::atan2(direction.x, direction.y));
    if (angle < minReflectionAngle || angle > maxReflectionAngle) {
        const float bound = glm::radians(angle < minReflectionAngle ? minReflectionAngle : maxReflectionAngle);
        direction = {std::sin(bound), std::cos(bound)};
    }
    engine::Rigidbody2D* ball = collision.rigidbody;
    if (!ball) ball = collision.collider->gameObject().GetComponent<engine::Rigidbody2D>();
    if (!ball) return;
    ball->AddForce(direction * (armsUp ? forceMultiplierWhenArmsUp : forceMultiplierWhenArmsDown), engine::ForceMode2D::Impulse);
}

}  // namespace Fizzmoor::Volleyball
