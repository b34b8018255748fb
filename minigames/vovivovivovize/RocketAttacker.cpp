/*
 * Runs one homing rocket from launch to removal as a small state machine. OnStarted hides it and
 * switches its colliders off, a timed task makes it Live, and OnFrame then steers it in steps
 * until a second task, an overlap with its marker or a boundary contact moves it on through
 * SetState. The two listeners tell the owner that the rocket has given up its body point, with or
 * without a hit. SetConfig has to run before the first transition, because SetState refuses to
 * work without a config.
 */
#include "minigames/vovivovivovize/RocketAttacker.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::RocketWrangler {

void RocketAttacker::SetConfig(const RocketAttackerConfig& next) {
    config = next;
    // While a follower is held, a further call replaces the config alone and makes no second
    // marker.
    if (poseNodeFollower || !nodeFollowingBehaviour) return;
    engine::GameObject* target = next.target.get();
    engine::GameObject& marker = target ? engine::Instantiate(*nodeFollowingBehaviour, target->transform().position(),
                                                                glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
                                        : engine::Instantiate(*nodeFollowingBehaviour);
    poseNodeFollower = marker.GetComponent<RocketTargetPoseNodeFollower>();
    if (!poseNodeFollower) {
        engine::LogError("RocketAttacker: the marker template has no RocketTargetPoseNodeFollower");
        return;
    }
    poseNodeFollower->inputNodeGO = target;
    poseNodeFollower->nodeKey = next.targetNodeKey;
}

void RocketAttacker::EnableSpriteRenderer() {
    if (engine::GameObject* sprite = rocketSprite.get()) sprite->SetActive(true);
}

void RocketAttacker::OnStarted() {
    body_ = GetComponent<engine::Rigidbody2D>();
    if (engine::GameObject* sprite = rocketSprite.get()) sprite->SetActive(false);
    colliders_ = gameObject().GetComponentsInChildren<engine::Collider2D>(true);
    EnableColliders(false);
    // The colliders are collected and switched off before this 3 s wait begins; the wait later
    // switches the same list on again.
    SetActivatedAsync(targetingTime).Forget("RocketAttacker.SetActivatedAsync");
    StopTrail();
}

void RocketAttacker::OnDestroyed() { DestroyMarker(); }

void RocketAttacker::EnableColliders(bool enabled) {
    for (engine::Collider2D* collider : colliders_) collider->SetEnabled(enabled);
}

void RocketAttacker::StopTrail() {
    if (engine::ParticleSystem* trail = trailsParticleSystem.get()) trail->Stop();
}

void RocketAttacker::DestroyMarker() {
    if (RocketTargetPoseNodeFollower* marker = poseNodeFollower.get()) marker->TriggerDestroyTarget();
    // Clearing the reference makes repeated calls do nothing. A rocket that expires, then strikes
    // the floor and is finally destroyed comes through here three times.
    poseNodeFollower = nullptr;
}

void RocketAttacker::Explode() {
    if (engine::Animator* anim = animator.get()) anim->SetTrigger(kExplodeTrigger);
    if (engine::ParticleSystem* effect = explosionEffect.get()) effect->Play();
    if (engine::GameObject* sprite = rocketSprite.get()) sprite->SetActive(false);
}

void RocketAttacker::SetState(RocketAttackerState next) {
    if (!config) {
        engine::LogError("Changed states on RocketAttacker but no config is set");
        return;
    }
    // A local copy, so the reference handed to the listeners stays valid even if config is
    // replaced during the call.
    const RocketAttackerConfig current = *config;
    switch (next) {
        case RocketAttackerState::Targeting: break;
        case RocketAttackerState::Live:
            EnableColliders(true);
            if (engine::ParticleSystem* trail = trailsParticleSystem.get()) trail->Play();
            break;
        case RocketAttackerState::Expired:
            DestroyMarker();
            if (rocketExpiredListener) rocketExpiredListener(*this, current);
            StopTrail();
            // A spent rocket starts to fall. Its colliders stay on, so the boundary contact can
            // still end it.
            if (body_) body_->SetGravityScale(1.0f);
            break;
        case RocketAttackerState::DestroyedByHitTarget: {
            DestroySelf(destroyAnimationTime).Forget("RocketAttacker.DestroySelf");
            const glm::vec3 at = transform().position();
            if (rocketHitTargetListener) rocketHitTargetListener(*this, current, {at.x, at.y});
            Explode();
            StopTrail();
            DestroyMarker();
            break;
        }
        case RocketAttackerState::DestroyedByHitBoundary:
            // A live rocket has not given its body point back yet; without this the point would stay
            // taken for the rest of the game.
            if (state_ == RocketAttackerState::Live && rocketExpiredListener) rocketExpiredListener(*this, current);
            // The explosion comes after 1.0 s and the removal after 1.0 + 0.75 = 1.75 s, which
            // leaves the effect the same 0.75 s as after a hit on the target.
            DestroySelf(stayOnBoundaryTime + destroyAnimationTime).Forget("RocketAttacker.DestroySelf");
            TriggerExplodeAnimation(stayOnBoundaryTime).Forget("RocketAttacker.TriggerExplodeAnimation");
            StopTrail();
            DestroyMarker();
            break;
    }
    // Assigned last because the boundary case above reads state_ to learn whether the rocket was
    // still Live. Listeners therefore see the old state through State().
    state_ = next;
}

engine::Task<void> RocketAttacker::SetActivatedAsync(double timeDelay) {
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    EnableColliders(true);
    if (state_ == RocketAttackerState::Targeting) SetState(RocketAttackerState::Live);
}

engine::Task<void> RocketAttacker::SetExpiredAsync(double timeDelay) {
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    // The rocket may have hit something during the wait; without this test it would go from a
    // destroyed state back to Expired.
    if (state_ == RocketAttackerState::Live) SetState(RocketAttackerState::Expired);
}

engine::Task<void> RocketAttacker::TriggerExplodeAnimation(double timeDelay) {
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    Explode();
}

engine::Task<void> RocketAttacker::DestroySelf(double timeDelay) {
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    if (!gameObject().IsDestroying()) engine::Destroy(&gameObject());
}

void RocketAttacker::LeaveWorld() {
    const glm::vec3 at = transform().position();
    engine::LogWarning(fmt::format("RocketAttacker: a rocket left the world at ({:.1f}, {:.1f}) and is removed", at.x, at.y));
    // Only these two states still hold the body point; the others have already reported in
    // SetState. The expired listener is used, so no life is lost.
    if (config && (state_ == RocketAttackerState::Targeting || state_ == RocketAttackerState::Live) && rocketExpiredListener) {
        rocketExpiredListener(*this, *config);
    }
    rocketExpiredListener = nullptr;
    rocketHitTargetListener = nullptr;
    DestroyMarker();
    engine::Destroy(&gameObject());
}

void RocketAttacker::OnFrame() {
    const glm::vec3 at = transform().position();
    // NaN compares false with every limit, so it needs its own test. The limits come to 15.6 on
    // either side, -6 below and 16.8 above.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::abs(at.x) > 9.6f + kWorldMargin || at.y < -kWorldMargin ||
        at.y > 10.8f + kWorldMargin) {
        if (!gameObject().IsDestroying()) LeaveWorld();
        return;
    }
    if (!config || !body_ || state_ != RocketAttackerState::Live) return;
    // The life span counts from the first Live frame, not from the launch. The flag keeps later
    // frames from starting further expiry tasks.
    if (!expiryStarted_) {
        expiryStarted_ = true;
        SetExpiredAsync(config->lifespan).Forget("RocketAttacker.SetExpiredAsync");
    }
    const double now = engine::Time::time();
    // With no step recorded yet, the first one runs at once. After a step at 10.2 s and a tick of
    // 1.0, the next falls on the first frame at or after 11.2 s.
    if (!lastVelocityAttributionTime || now - *lastVelocityAttributionTime >= config->velocityAttributionTick) HomingStep();
}

void RocketAttacker::HomingStep() {
    engine::GameObject* target = config->target.get();
    // Without a target the rocket keeps its course, and since no step time is recorded the next
    // frame tries again.
    if (!target) return;
    const glm::vec3 from = transform().position();
    const glm::vec3 to = target->transform().position();
    const float angle = glm::degrees(std::atan2(to.y - from.y, to.x - from.x));
    const float current = body_->rotation();
    // Takes the shorter way round: from 170 to -170 degrees the plain difference is -340, and the
    // remainder is a turn of 20.
    float turn = std::remainder(angle - current, 360.0f);
    // The limit applies to one step, not to one second. At the default of 180 it cuts nothing off.
    turn = std::clamp(turn, -rotateSpeed, rotateSpeed);
    const float heading = current + turn;
    body_->SetRotation(heading);
    lastVelocityAttributionTime = engine::Time::time();
    // The old speed is dropped so that the impulse alone sets the new one; otherwise successive
    // steps would add up and the rocket would drift along its former heading.
    body_->SetVelocity({0.0f, 0.0f});
    const float radians = glm::radians(heading);
    body_->AddForce(glm::vec2(std::cos(radians), std::sin(radians)) * config->velocity, engine::ForceMode2D::Impulse);
}

void RocketAttacker::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!config || !other.enabled() || state_ != RocketAttackerState::Live) return;
    engine::GameObject& object = other.gameObject();
    if (object.tag() != RocketTargetPoseNodeFollower::kTag) return;
    auto* marker = object.GetComponent<RocketTargetPoseNodeFollower>();
    // The keys must match, so a marker placed on another kind of body point does not set the
    // rocket off.
    if (!marker || marker->nodeKey != config->targetNodeKey) return;
    SetState(RocketAttackerState::DestroyedByHitTarget);
}

void RocketAttacker::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.gameObject) return;
    if (collision.gameObject->tag() == kMissileTag) {
        if (collision.collider && collision.otherCollider) {
            // Switches off further collisions for this pair of colliders, so rockets that meet do
            // not keep pushing each other.
            engine::Physics2D::IgnoreCollision(*collision.collider, *collision.otherCollider);
        }
        return;
    }
    if (collision.gameObject->tag() == kBoundaryTag &&
        (state_ == RocketAttackerState::Live || state_ == RocketAttackerState::Expired)) {
        SetState(RocketAttackerState::DestroyedByHitBoundary);
    }
}

}  // namespace Fizzmoor::RocketWrangler
