/*
 * Holds what the 2D joints share: the connected body, the anchors, the break limits and the link
 * to the physics world. Changes to the connection only raise a dirty flag, and the joint is made
 * later through the subclass. Break limits need no flag, as they are not part of the Box2D joint.
 */
#include "engine/physics2d/Joint2D.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

namespace engine {

Joint2D::~Joint2D() {
    if (registered_ && PhysicsWorld2D::Current()) PhysicsWorld2D::Current()->Unregister(*this);
}

Rigidbody2D* Joint2D::attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

void Joint2D::OnActivated() {
    PhysicsWorld2D& world = PhysicsWorld2D::Acquire();
    world.Register(*this);
    registered_ = true;
    dirty_ = true;
}

void Joint2D::OnDeactivated() {
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->DestroyJoint(*this);
    // The joint is gone, so it has to be made anew if the component becomes active again.
    dirty_ = true;
}

void Joint2D::OnDestroyed() {
    if (registered_ && PhysicsWorld2D::Current()) PhysicsWorld2D::Current()->Unregister(*this);
    registered_ = false;
}

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody_ = body;
    // Kept apart from the reference, which reads as null once the body is destroyed; otherwise
    // that case would look like a joint to the world.
    hasConnectedBody_ = body != nullptr;
    dirty_ = true;
}

void Joint2D::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    dirty_ = true;
}

void Joint2D::SetAutoConfigureConnectedAnchor(bool automatic) {
    autoConfigureConnectedAnchor_ = automatic;
    dirty_ = true;
}

void Joint2D::SetAnchor(const glm::vec2& anchor) {
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
        LogError("Physics2D: refused a non-finite joint anchor of '" + gameObject().GetSceneObjectPath() + "'");
        return;
    }
    anchor_ = anchor;
    dirty_ = true;
}

void Joint2D::SetConnectedAnchor(const glm::vec2& anchor) {
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
        LogError("Physics2D: refused a non-finite joint anchor of '" + gameObject().GetSceneObjectPath() + "'");
        return;
    }
    connectedAnchor_ = anchor;
    dirty_ = true;
}

void Joint2D::SetBreakForce(float force) {
    // Infinity is accepted and means unbreakable; NaN is refused because no comparison with it
    // would hold.
    if (!std::isnan(force)) breakForce_ = force;
}

void Joint2D::SetBreakTorque(float torque) {
    if (!std::isnan(torque)) breakTorque_ = torque;
}

glm::vec2 Joint2D::reactionForce() const {
    if (!joint_) return glm::vec2(0.0f);
    // Box2D multiplies the step's impulse by the inverse step time: 2 N*s at 50 steps per second
    // reads as 100 N.
    const b2Vec2 force = joint_->GetReactionForce(invDt_);
    return {force.x, force.y};
}

float Joint2D::reactionTorque() const { return joint_ ? joint_->GetReactionTorque(invDt_) : 0.0f; }

}  // namespace engine
