/*
 * Runs a claw that follows a player, drops on launch, grabs what it touches and carries it to a
 * drop-off place. OnFrame drives a state machine in which currentStateProgress measures how far
 * the current stage has come; LaunchClaw starts a round, and OnOverlapBegan2D breaks into it with
 * a catch. A catch passes through ClosingClaw, while a full drop without one goes straight to
 * Retracting. startingPos and targetLocation are the ends of the drop and are shared by the later
 * stages, and Release undoes the catch on arrival.
 */
#include "minigames/clawsquat/ClawBehaviour.h"

#include "buildingblocks/posefollowers/TransformFollower.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/HingeJoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/time/Time.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::ClawSquat {

using Fizzmoor::Common::ObjectLabel;

namespace {

// A drop that reaches its full length to within this counts as full (the body stores floats).
constexpr float kFullDropSlack = 1e-4f;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Turns collisions between the claw and all colliders of the object off, or on again when ignore
// is false. A null claw means there is nothing to do.
void CollideWith(engine::GameObject& object, engine::Collider2D* claw, bool ignore) {
    if (!claw) return;
    for (engine::Collider2D* collider : object.GetComponents<engine::Collider2D>()) {
        engine::Physics2D::IgnoreCollision(*collider, *claw, ignore);
    }
}

}  // namespace

// Progress must restart with the state, or the next stage would begin with the last one's finished
// value and end at once.
void ClawBehaviour::SetClawState(State state) {
    state_ = state;
    currentStateProgress = 0.0f;
}

void ClawBehaviour::OnCreated() {
    rigidBody = GetComponent<engine::Rigidbody2D>();
    collider2D = GetComponent<engine::Collider2D>();
}

void ClawBehaviour::OnStarted() {
    startingPos = transform().position();
    if (engine::ShapeRenderer* cable = spriteRenderer.get()) startingImageSize = cable->size;
}

void ClawBehaviour::LaunchClaw() {
    // A launch during a running round is dropped, since it would overwrite the start and target
    // that the round still moves between.
    if (state_ != State::Ready) return;
    onLower.Invoke();
    SetClawState(State::Fired);
    // A catch switches the collider off, so each launch has to switch it on again.
    if (engine::Collider2D* own = collider2D.get()) own->SetEnabled(true);
    startingPos = transform().position();
    targetLocation = startingPos + glm::vec3(0.0f, -maximumRadius, 0.0f);
}

// Without a follower this is the claw's own position.
glm::vec3 ClawBehaviour::FollowedPosition() const {
    const Fizzmoor::Common::TransformFollower* follower = transformFollower.get();
    return follower ? follower->transform().position() : transform().position();
}

glm::vec3 ClawBehaviour::DropoffPosition() const {
    const engine::GameObject* dropoff = dropoffLocation.get();
    return dropoff ? dropoff->transform().position() : startingPos;
}

void ClawBehaviour::MoveTo(const glm::vec3& from, const glm::vec3& to, float t) {
    // Progress can run past 1 on the last frame or while waiting in Ready, so it is clamped to
    // keep the claw from overshooting.
    const glm::vec3 point = glm::mix(from, to, Clamp01(t));
    if (engine::Rigidbody2D* body = rigidBody.get()) {
        body->MovePosition({point.x, point.y});
    } else {
        transform().SetPosition({point.x, point.y, transform().position().z});
    }
}

void ClawBehaviour::StopBody() {
    if (engine::Rigidbody2D* body = rigidBody.get()) {
        body->SetVelocity({0.0f, 0.0f});
        body->SetAngularVelocity(0.0f);
    }
}

void ClawBehaviour::OnFrame() {
    const float drop = std::abs(transform().position().y - startingPos.y);
    if (engine::ShapeRenderer* cable = spriteRenderer.get()) {
        const float length = std::clamp(drop, startingImageSize.y, startingImageSize.y + maximumRadius);
        cable->size = {startingImageSize.x, length + startingImageSize.y};
    }
    auto advance = [this](float seconds) {
        // Each frame adds its share of the stage: 0.02 s of a 0.5 s stage adds 0.04. A duration of
        // zero or less finishes the stage in one frame and avoids a division by zero.
        currentStateProgress += seconds > 0.0f ? engine::Time::deltaTime() / seconds : 1.0f;
        return currentStateProgress;
    };
    switch (state_) {
        case State::Ready: {
            // Progress keeps growing here, so after timeToResetToChestX the claw stays on the
            // followed position until it is launched.
            const float p = advance(timeToResetToChestX);
            MoveTo(DropoffPosition(), FollowedPosition(), p);
            break;
        }
        case State::Fired: {
            // Uses the drop measured before this frame's move. With a radius of 5, a stored drop
            // of 4.99995 counts as full; without the slack, rounding could leave the claw hanging
            // in Fired.
            if (drop >= maximumRadius - kFullDropSlack) {
                SetClawState(State::Retracting);
                onCloseClaw.Invoke();
                break;
            }
            const float p = advance(timeToExtendFully);
            MoveTo(startingPos, targetLocation, p);
            break;
        }
        case State::ClosingClaw:
            if (advance(timeToActuateClaw) >= 1.0f) {
                SetClawState(State::Retracting);
                onRetracting.Invoke();
            }
            break;
        case State::Retracting: {
            const float p = advance(timeToRetract);
            MoveTo(targetLocation, startingPos, p);
            if (p >= 1.0f) {
                onStartMoveToDropoff.Invoke();
                StopBody();
                SetClawState(State::MoveToDropoff);
            }
            break;
        }
        case State::MoveToDropoff: {
            const float p = advance(timeToDropoffLocation);
            MoveTo(startingPos, DropoffPosition(), p);
            if (p >= 1.0f) Release();
            break;
        }
        case State::DroppingOff:
            if (advance(timeToDropoffObject) >= 1.0f) SetClawState(State::Ready);
            break;
    }
}

void ClawBehaviour::OnOverlapBegan2D(engine::Collider2D& other) {
    engine::Collider2D* own = collider2D.get();
    // The collider is off after a catch, which keeps further overlaps from adding a second joint
    // in the same round.
    if (own && !own->enabled()) return;
    // Scenery without a body (a wall, the floor) cannot be carried off.
    if (!other.attachedRigidbody()) return;
    const int ignoreSelf = engine::LayerMask::NameToLayer(kIgnoreSelfLayer);
    if (ignoreSelf >= 0 && gameObject().layer() == ignoreSelf && other.gameObject().layer() == ignoreSelf) return;
    if (engine::Animator* clawAnimator = animator.get()) clawAnimator->SetBool(kClawCloseParameter, true);

    engine::GameObject& caught = other.gameObject();
    const glm::vec3 here = transform().position();
    const glm::vec2 closest = other.bounds().ClosestPoint({here.x, here.y});
    // The joint needs the grab point in the caught object's own space. For an unrotated, unscaled
    // object at (2, 1) touched at (2, 1.5), that is (0, 0.5).
    const glm::vec3 grab = caught.transform().InverseTransformPoint({closest, 0.0f});
    auto& joint = gameObject().AddComponent<engine::HingeJoint2D>();
    joint.SetConnectedBody(other.attachedRigidbody());
    // Turned off so that the joint keeps the anchor set below and does not work out its own.
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetAnchor({0.0f, 0.0f});
    joint.SetConnectedAnchor({grab.x, grab.y});

    ObjectLabel* label = caught.GetComponentInParent<ObjectLabel>();
    if (!label) label = &caught.AddComponent<ObjectLabel>();
    label->AddLabel(playerKey);

    if (engine::Collider2D* otherClaw = otherClawCollider.get()) {
        // An object labelled First has all its colliders ignored by the other claw; for others it
        // is just the collider that was touched.
        if (label->HasLabel(ObjectLabel::Key::First)) {
            CollideWith(caught, otherClaw, true);
        } else {
            engine::Physics2D::IgnoreCollision(other, *otherClaw, true);
        }
    }
    if (own) own->SetEnabled(false);
    onHitObject.Invoke();
    onCloseClaw.Invoke();
    const glm::vec2 at = rigidBody ? rigidBody->position() : glm::vec2(here.x, here.y);
    // The retract starts from the place of the catch and not from the full depth, so the claw does
    // not jump down first.
    targetLocation = {at, 0.0f};
    SetClawState(State::ClosingClaw);
}

void ClawBehaviour::Release() {
    if (engine::Animator* clawAnimator = animator.get()) clawAnimator->SetBool(kClawCloseParameter, false);
    StopBody();
    // The state changes before the event, so listeners already find the claw in DroppingOff.
    SetClawState(State::DroppingOff);
    onArrivedAtDropoff.Invoke();
    for (engine::HingeJoint2D* joint : gameObject().GetComponents<engine::HingeJoint2D>()) {
        if (engine::Rigidbody2D* body = joint->connectedBody()) {
            body->SetVelocity(kReleaseVelocity);
            if (engine::Collider2D* otherClaw = otherClawCollider.get()) {
                // Walks up through the parents, because the ignored colliders may sit on an object
                // above the body. The other claw can then touch them again.
                for (engine::GameObject* object = &body->gameObject(); object; object = object->parent()) {
                    CollideWith(*object, otherClaw, false);
                }
            }
        }
        engine::Destroy(joint);
    }
}

}  // namespace Fizzmoor::ClawSquat
