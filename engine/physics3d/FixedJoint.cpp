/*
 * Records what a joint should be and leaves building it to the physics world. Activation and the
 * setters that affect the constraint raise dirty_, and the world makes the constraint before its
 * next step. Deactivation drops the constraint but keeps the registration, which ends on
 * destruction.
 */
#include "engine/physics3d/FixedJoint.h"

#include "engine/physics3d/PhysicsWorld3D.h"
#include "engine/physics3d/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace engine {

FixedJoint::FixedJoint() : feedback_(std::make_unique<btJointFeedback>()) {}

FixedJoint::~FixedJoint() {
    if (registered_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->Unregister(*this);
}

void FixedJoint::OnActivated() {
    PhysicsWorld3D& world = PhysicsWorld3D::Acquire();
    world.Register(*this);
    registered_ = true;
    dirty_ = true;
}

void FixedJoint::OnDeactivated() {
    if (PhysicsWorld3D* world = PhysicsWorld3D::Current()) world->DestroyJoint(*this);
    dirty_ = true;
}

void FixedJoint::OnDestroyed() {
    if (registered_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->Unregister(*this);
    registered_ = false;
}

void FixedJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    // Kept apart from the reference, so a connected body destroyed later is not mistaken for a
    // joint to the world.
    hasConnectedBody_ = body != nullptr;
    dirty_ = true;
}

void FixedJoint::SetBreakForce(float force) {
    // NaN is ignored. The limit is read after each step, so changing it needs no rebuild.
    if (!std::isnan(force)) breakForce_ = force;
}

void FixedJoint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    dirty_ = true;
}

glm::vec3 FixedJoint::currentForce() const {
    if (!constraint_) return glm::vec3(0.0f);
    const btVector3& f = feedback_->m_appliedForceBodyA;
    return {f.x(), f.y(), f.z()};
}

glm::vec3 FixedJoint::currentTorque() const {
    if (!constraint_) return glm::vec3(0.0f);
    const btVector3& t = feedback_->m_appliedTorqueBodyA;
    return {t.x(), t.y(), t.z()};
}

}  // namespace engine
