#include "minigames/vadozedo/Attacker.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics3d/Collision3D.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::VadoZedo {

namespace {

// A contact turns the walker round when its normal points against the walk this much (a floor
// under it or a brush along its side does not).
constexpr float kInFrontNormal = 0.5f;
// Slack on the step clock, so that a time made of whole steps is reached on its step.
constexpr double kClockSlack = 1e-4;

}  // namespace

void Attacker::OnStarted() {
    body_ = GetComponent<engine::Rigidbody>();
    if (!body_) engine::LogError("Attacker: " + gameObject().name() + " has no 3D body; it stays where it is");
    ShowLine(false);
    spotX_ = transform().position().x;
    StartWalk();
}

void Attacker::StartWalk() {
    state_ = State::Walking;
    stateTime_ = 0.0;
    turnedAtHalf_ = false;
    direction_ = walkDirection < 0.0f ? -1.0f : 1.0f;
    walkTime_ = std::max(0.0f, walkDuration + engine::Random::Range(-walkDurationRandomRange, walkDurationRandomRange));
}

void Attacker::OnPhysicsStep() {
    if (!body_) return;
    stateTime_ += engine::Time::fixedDeltaTime();
    switch (state_) {
        case State::Walking: Walk(); break;
        case State::Aiming: Aim(); break;
        case State::Attacking: Fly(); break;
        case State::ArrivedAtTarget: break;
    }
}

void Attacker::Walk() {
    if (Reached(walkTime_)) {
        if (SeeTarget()) {
            state_ = State::Aiming;
            stateTime_ = 0.0;
            Aim();
            return;
        }
        if (!reportedNoTarget_) {
            engine::LogError("Attacker: " + gameObject().name() + " has no target node; it keeps walking");
            reportedNoTarget_ = true;
        }
        // A step's pause between walks, as before the first, keeps the two halves even.
        StartWalk();
        SetVelocityX(0.0f);
        return;
    }
    if (!turnedAtHalf_ && Reached(0.5 * walkTime_)) {
        turnedAtHalf_ = true;
        direction_ = -direction_;
    }
    float speed = walkSpeed;
    if (turnedAtHalf_) {
        // On the way back it stops at its spot rather than pass it, so that walk after walk it
        // paces there; turned away from the spot by an obstacle it walks on.
        const float back = spotX_ - body_->position().x;
        if (back * direction_ >= 0.0f) speed = std::min(walkSpeed, std::abs(back) / StepSeconds());
    }
    SetVelocityX(direction_ * speed);
}

void Attacker::Aim() {
    SetVelocityX(0.0f);
    if (Reached(trajectoryFlashDuration)) {
        Attack();
        return;
    }
    SeeTarget();
    if (engine::LineRenderer* line = trajectoryLine.get()) {
        line->SetPositions({transform().position(), targetPosition_});
    }
    // On for one interval, off for the next, starting on.
    const double interval = std::max(trajectoryFlashInterval, 1e-3f);
    ShowLine(static_cast<long>(std::floor((stateTime_ + kClockSlack) / interval)) % 2 == 0);
}

void Attacker::Attack() {
    state_ = State::Attacking;
    stateTime_ = 0.0;
    ShowLine(false);
    body_->SetUseGravity(false);
    if (engine::Animator* look = animator.get()) look->SetTrigger(kInitiateAttackTrigger);
    Fly();
}

void Attacker::Fly() {
    SeeTarget();
    const glm::vec3 toTarget = targetPosition_ - body_->position();
    const float distance = glm::length(toTarget);
    if (distance <= arrivalDistance) {
        Arrive();
        return;
    }
    // Never past the target in one step: the last step lands on it.
    body_->SetVelocity(toTarget / distance * std::min(attackSpeed, distance / StepSeconds()));
    body_->SetAngularVelocity(glm::vec3(0.0f));
}

void Attacker::Arrive() {
    state_ = State::ArrivedAtTarget;
    stateTime_ = 0.0;
    body_->SetVelocity(glm::vec3(0.0f));
    body_->SetAngularVelocity(glm::vec3(0.0f));
    if (engine::Animator* look = animator.get()) look->SetTrigger(kArrivedAtTargetTrigger);
}

void Attacker::SetVelocityX(float x) {
    glm::vec3 velocity = body_->velocity();
    velocity.x = x;
    body_->SetVelocity(velocity);
}

float Attacker::StepSeconds() { return std::max(engine::Time::fixedDeltaTime(), 1e-4f); }

bool Attacker::Reached(double seconds) const { return stateTime_ + kClockSlack >= seconds; }

bool Attacker::SeeTarget() {
    engine::GameObject* node = targetNode.get();
    if (!node) return false;
    targetPosition_ = node->transform().position();
    return true;
}

void Attacker::ShowLine(bool shown) {
    if (engine::LineRenderer* line = trajectoryLine.get()) line->SetEnabled(shown);
}

void Attacker::OnContactBegan3D(const engine::Collision3D& collision) {
    if (state_ != State::Walking || !body_) return;
    // Normals point from the other collider towards this one: against the walk means in front.
    for (const engine::ContactPoint3D& contact : collision.contacts) {
        if (contact.normal.x * direction_ <= -kInFrontNormal) {
            // The step's own walk sets the new velocity, whatever a reflecting boundary did to it.
            direction_ = -direction_;
            return;
        }
    }
}

}  // namespace Fizzmoor::VadoZedo
