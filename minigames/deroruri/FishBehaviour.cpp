/*
 * Carries one fish from launch to removal. SetConfig gives it its upward speed and target data,
 * each physics step adds gravity and turns the body, and the first step at or above the height
 * threshold makes it touchable. enabledCollider joins the two halves: until it is set, hand
 * contacts are ignored. A hard enough hand contact then records which player is attacked and lets
 * the fish meet the opponent's head, while a destructive boundary starts two timed tasks that sink
 * and destroy it.
 */
#include "minigames/deroruri/FishBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/ContactPoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::DeroRuri {

using Fizzmoor::Common::CustomLabel;

const DeroRuriGameConfig& FishBehaviour::Config() const {
    static const DeroRuriGameConfig defaults;
    return gameConfig ? *gameConfig : defaults;
}

void FishBehaviour::OnCreated() {
    if (!body) body = GetComponent<engine::Rigidbody2D>();
    if (!fishCollider) fishCollider = GetComponentInChildren<engine::Collider2D>();
    if (!body) engine::LogError(fmt::format("FishBehaviour: no 2D body on {}", gameObject().GetSceneObjectPath()));
    SetTimeScale(timeScale);
}

// enabledCollider is not reset here, so this must run before the step that switches the collider
// on; run later, it would leave the collider off for good.
void FishBehaviour::OnStarted() {
    if (fishCollider) fishCollider->SetEnabled(false);
}

// Going from 1 to 0.25 turns mass 1 into 4 and speed 8 into 2, and a later call first undoes that.
// A scale of 0 is stored but neither applied nor divided by. OnCreated makes a first call, which
// has nothing to undo.
void FishBehaviour::SetTimeScale(float v) {
    engine::Rigidbody2D* rb = body.get();
    if (!firstSetTimeScale && rb && timeScale != 0.0f) {
        rb->SetMass(rb->mass() * timeScale);
        rb->SetVelocity(rb->velocity() / timeScale);
        rb->SetAngularVelocity(rb->angularVelocity() / timeScale);
    }
    firstSetTimeScale = false;
    timeScale = std::abs(v);
    if (rb && timeScale != 0.0f) {
        rb->SetMass(rb->mass() / timeScale);
        rb->SetVelocity(rb->velocity() * timeScale);
        rb->SetAngularVelocity(rb->angularVelocity() * timeScale);
    }
}

void FishBehaviour::SetConfig(const FishConfig& config) {
    behaviourConfig = config;
    const DeroRuriGameConfig& c = Config();
    const float r = engine::Random::Range(-c.initialVelocityDelta, c.initialVelocityDelta);
    // OnCreated must have found the body by now; without one the fish keeps its config but gets no
    // launch speed.
    if (body) body->SetVelocity({0.0f, c.initialVelocity + r});
    fishTimeSlowYThreshold = kSlowYThreshold;
}

// Needs a non-zero velocity, because zero cannot be normalised. Straight up (0, 1) gives 90; (-1,
// 1) has a = 135 and gives 315.
float FishBehaviour::TargetAngle(glm::vec2 velocity) {
    const glm::vec2 unit = glm::normalize(velocity);
    const float a = glm::degrees(std::atan2(unit.y, unit.x));
    if (unit.x < 0.0f && unit.y > 0.0f) return std::abs(a + 180.0f);
    if (unit.x < 0.0f) return std::abs(a - 180.0f);
    return std::abs(a);
}

float FishBehaviour::TotalImpulse(const std::vector<engine::ContactPoint2D>& contacts) {
    float total = 0.0f;
    for (const engine::ContactPoint2D& contact : contacts) total += contact.normalImpulse;
    return total;
}

glm::vec3 FishBehaviour::ContactCentre(const std::vector<engine::ContactPoint2D>& contacts) {
    if (contacts.empty()) return glm::vec3(0.0f);
    glm::vec2 sum(0.0f);
    for (const engine::ContactPoint2D& contact : contacts) sum += contact.point;
    sum /= static_cast<float>(contacts.size());
    return {sum, 0.0f};
}

void FishBehaviour::OnPhysicsStep() {
    engine::Rigidbody2D* rb = body.get();
    if (!rb) return;
    const DeroRuriGameConfig& c = Config();
    const float dt = engine::Time::fixedDeltaTime();
    if (rb->position().y >= fishTimeSlowYThreshold) {
        // Written straight to the field, not through SetTimeScale, so mass and speed keep their
        // values and just the gravity added below weakens. Falling back under the threshold does
        // not restore it.
        timeScale = c.fishTimeSlowScale;
        if (!enabledCollider) {
            if (fishCollider) {
                fishCollider->SetEnabled(true);
                for (engine::GameObject* head : engine::GameObject::FindGameObjectsWithTag(kHeadTag)) {
                    if (auto* headCollider = head->GetComponent<engine::Collider2D>()) {
                        engine::Physics2D::IgnoreCollision(*fishCollider, *headCollider);
                    }
                }
            }
            enabledCollider = true;
        }
    }
    const glm::vec2 v = rb->velocity();
    if (v != glm::vec2(0.0f)) {
        const float target = TargetAngle(v);
        const float current = rb->rotation();
        const float step = c.fishRotationSpeed * dt;
        // Takes the shorter way round: from 10 to 350 the difference of 340 becomes -20, so the
        // fish turns 20 degrees back, at most one step at a time.
        const float delta = std::remainder(target - current, 360.0f);
        rb->SetRotation(current + std::clamp(delta, -step, step));
    }
    // The scene's fish template sets the body's own gravity scale to 0, so this is the fish's sole
    // gravity until AddGravity raises that scale.
    rb->SetVelocity(v + dt * timeScale * engine::Physics2D::gravity());
}

void FishBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!behaviourConfig || !collision.enabled || !enabledCollider || !collision.collider) return;
    engine::GameObject& other = Fizzmoor::Common::BoundaryDestructive::ContactObject(*collision.collider);
    const CustomLabel* label = other.GetComponent<CustomLabel>();
    if (!label || !(label->HasLabel(CustomLabel::Key::LeftHand) || label->HasLabel(CustomLabel::Key::RightHand))) return;
    if (TotalImpulse(collision.contacts) < Config().minimumTotalImpulseToTriggerAttackingState) return;
    if (animationController) animationController->SetTrigger(kAttacking);
    canAttackPlayerAtIndex = behaviourConfig->intendedPlayerIndex == 0 ? 1 : 0;
    // Lifts the ignore set in OnPhysicsStep for this one head; the other stays ignored.
    if (behaviourConfig->opponentHeadCollider && fishCollider) {
        engine::Physics2D::IgnoreCollision(*behaviourConfig->opponentHeadCollider, *fishCollider, false);
    }
    if (feedbacks) feedbacks->PlayFeedbacks(ContactCentre(collision.contacts), 1.0f);
}

void FishBehaviour::OnCollideWithDestructiveBoundary(engine::Collider2D&) {
    // One sinking per fish: every boundary it touches on the way down would start another pair.
    if (sinking_) return;
    sinking_ = true;
    AddGravity(kGravityDelay).Forget("FishBehaviour.AddGravity");
    DestroySelf(kDestroyDelay).Forget("FishBehaviour.DestroySelf");
}

engine::Task<void> FishBehaviour::AddGravity(double timeDelay) {
    // With the default delays this resumes 2 s before DestroySelf does, which is how long the fish
    // sinks. The token ties the wait to the object's life, so destroying the fish earlier cancels
    // it.
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    if (body) body->SetGravityScale(kSunkGravityScale);
}

engine::Task<void> FishBehaviour::DestroySelf(double timeDelay) {
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::DeroRuri
