/*
 * Holds one body's settings and motion in plain fields and forwards them to its Bullet body while
 * one exists. Activation acquires the world, registers with it and then asks it for the body;
 * deactivation has the body destroyed, while the registration lasts until destruction. Setters
 * store first and push afterwards, so the field is current with or without a body. Forces wait in
 * a pending sum, whereas impulses go straight to an existing body.
 */
#include "engine/physics3d/Rigidbody.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics3d/PhysicsWorld3D.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
btVector3 RigidbodyToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 RigidbodyToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

Rigidbody::Rigidbody() = default;

// OnDestroyed clears registered_, so this unregisters only when that callback has not done so. The
// world can already be gone, hence the test of Current().
Rigidbody::~Rigidbody() {
    if (registered_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->Unregister(*this);
}

// Callers return on false before storing anything, so a refused value leaves the previous one in
// force.
bool Rigidbody::Finite(const glm::vec3& value, const char* what) const {
    if (std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z)) return true;
    LogError(std::string("Physics3D: refused a non-finite ") + what + " of '" + gameObject().GetSceneObjectPath() + "'");
    return false;
}

void Rigidbody::OnActivated() {
    PhysicsWorld3D& world = PhysicsWorld3D::Acquire();
    world.Register(*this);
    registered_ = true;
    world.EnsureBody(*this);
}

// registered_ stays true here, which lets OnDestroyed or the destructor still unregister.
void Rigidbody::OnDeactivated() {
    if (PhysicsWorld3D* world = PhysicsWorld3D::Current()) world->DestroyBody(*this);
}

void Rigidbody::OnDestroyed() {
    if (registered_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->Unregister(*this);
    registered_ = false;
}

void Rigidbody::SetMass(float mass) {
    // NaN compares false with everything, so mass <= 0 alone would let it through. Zero is refused
    // too: Bullet treats a body of zero mass as static.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        LogError("Physics3D: refused a mass of " + std::to_string(mass) + " for '" + gameObject().GetSceneObjectPath() + "'");
        return;
    }
    mass_ = mass;
    if (body_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->ApplyBodySettings(*this);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (body_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->ApplyBodySettings(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    if (body_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->ApplyBodySettings(*this);
}

void Rigidbody::SetDrag(float drag) {
    // std::clamp would hand NaN back unchanged, so it is stopped first. Finite values are clamped:
    // 1.5 becomes 1 and -0.2 becomes 0.
    if (!std::isfinite(drag)) return;
    drag_ = std::clamp(drag, 0.0f, 1.0f);
    if (body_ && PhysicsWorld3D::Current()) PhysicsWorld3D::Current()->ApplyBodySettings(*this);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) body_->setAngularFactor(freeze ? 0.0f : 1.0f);
}

// With a body this is the simulated position, so a transform changed between steps does not show
// here until the world has read it.
glm::vec3 Rigidbody::position() const {
    if (body_) return RigidbodyToGlm(body_->getWorldTransform().getOrigin());
    return transform().position();
}

glm::vec3 Rigidbody::velocity() const { return body_ ? RigidbodyToGlm(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity, "velocity")) return;
    velocity_ = velocity;
    if (body_) {
        body_->setLinearVelocity(RigidbodyToBt(velocity));
        // Setting a velocity does not wake a sleeping Bullet body, and a sleeping body is not
        // moved.
        body_->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const { return body_ ? RigidbodyToGlm(body_->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!Finite(velocity, "angular velocity")) return;
    angularVelocity_ = velocity;
    if (body_) {
        body_->setAngularVelocity(RigidbodyToBt(velocity));
        body_->activate(true);
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!Finite(force, "force")) return;
    switch (mode) {
        case ForceMode::Force: pendingForce_ += force; break;
        // Multiplying by the mass cancels Bullet's later division: an acceleration of 3 on a mass
        // of 2 is stored as a force of 6.
        case ForceMode::Acceleration: pendingForce_ += force * mass_; break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            const glm::vec3 impulse = mode == ForceMode::Impulse ? force : force * mass_;
            if (body_) {
                // Takes effect at once, so velocity() already includes it on return. A velocity
                // change of 3 on a mass of 2 is an impulse of 6, which Bullet divides back to 3.
                body_->applyCentralImpulse(RigidbodyToBt(impulse));
                body_->activate(true);
            } else {
                pendingImpulse_ += impulse;
            }
            break;
        }
    }
}

// False without a body, so an inactive component does not count as asleep.
bool Rigidbody::IsSleeping() const { return body_ && !body_->isActive(); }

void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

}  // namespace engine
