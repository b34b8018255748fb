/*
 * Keeps a component's physics settings and forwards them to its Box2D body while one exists;
 * without a body, getters fall back to stored values or the transform. Activation asks the world
 * for the body and deactivation gives it up, while the registration lasts until destruction.
 * Angles are degrees here and radians in the body. Continuous forces, impulses given without a
 * body and move targets are stored in fields instead of acting at once.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/PhysicsWorld2D.h"

#include <box2d/box2d.h>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace engine {
namespace {
constexpr float kRigidbody2DDegToRad = glm::pi<float>() / 180.0f;
b2Vec2 Rigidbody2DToB2(const glm::vec2& v) { return {v.x, v.y}; }
}  // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
    if (registered_ && PhysicsWorld2D::Current()) PhysicsWorld2D::Current()->Unregister(*this);
}

bool Rigidbody2D::Finite(const glm::vec2& value, const char* what) const {
    // A NaN or infinity inside a body would spread through the solver to what it touches, so
    // callers return on false and keep their old value.
    if (std::isfinite(value.x) && std::isfinite(value.y)) return true;
    LogError(std::string("Physics2D: refused a non-finite ") + what + " of '" + gameObject().GetSceneObjectPath() + "'");
    return false;
}

bool Rigidbody2D::Finite(float value, const char* what) const {
    if (std::isfinite(value)) return true;
    LogError(std::string("Physics2D: refused a non-finite ") + what + " of '" + gameObject().GetSceneObjectPath() + "'");
    return false;
}

void Rigidbody2D::OnActivated() {
    PhysicsWorld2D& world = PhysicsWorld2D::Acquire();
    world.Register(*this);
    registered_ = true;
    world.EnsureBody(*this);
}

void Rigidbody2D::OnDeactivated() {
    // Gives up just the body; registered_ stays true, so destruction still unregisters the
    // component.
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->DestroyBody(*this);
}

void Rigidbody2D::OnDestroyed() {
    if (registered_ && PhysicsWorld2D::Current()) PhysicsWorld2D::Current()->Unregister(*this);
    // Cleared so that the destructor, which makes the same check, does not unregister a second
    // time.
    registered_ = false;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    if (!body_) return;
    switch (type) {
        case RigidbodyType2D::Dynamic: body_->SetType(b2_dynamicBody); break;
        case RigidbodyType2D::Kinematic: body_->SetType(b2_kinematicBody); break;
        case RigidbodyType2D::Static: body_->SetType(b2_staticBody); break;
    }
    // Box2D recomputes mass from the fixtures when the type changes, so the component's own mass
    // settings must be applied again afterwards.
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->ApplyMass(*this);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    if (body_) body_->SetEnabled(simulated);
}

glm::vec2 Rigidbody2D::position() const {
    if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
    const glm::vec3 p = transform().position();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(const glm::vec2& position) {
    if (!Finite(position, "position")) return;
    if (!body_) {
        const glm::vec3 old = transform().position();
        // Keeps the object's depth, which the 2D position does not carry.
        transform().SetPosition({position, old.z});
        return;
    }
    body_->SetTransform(Rigidbody2DToB2(position), body_->GetAngle());
    // Moving a body does not wake it in Box2D; left asleep, it would hang in its new place without
    // falling.
    body_->SetAwake(true);
    // Moves the frozen position along, so it does not still name the place the body just left.
    frozenPosition_ = position;
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!Finite(degrees, "rotation")) return;
    if (!body_) {
        glm::vec3 euler = transform().eulerAngles();
        euler.z = degrees;
        transform().SetEulerAngles(euler);
        return;
    }
    body_->SetTransform(body_->GetPosition(), degrees * kRigidbody2DDegToRad);
    body_->SetAwake(true);
}

float Rigidbody2D::rotation() const {
    // Box2D does not wrap angles: after two full turns this reads 720, not 0.
    if (body_) return body_->GetAngle() / kRigidbody2DDegToRad;
    return transform().eulerAngles().z;
}

glm::vec2 Rigidbody2D::velocity() const {
    if (body_) return {body_->GetLinearVelocity().x, body_->GetLinearVelocity().y};
    return velocity_;
}

void Rigidbody2D::SetVelocity(const glm::vec2& velocity) {
    if (!Finite(velocity, "velocity")) return;
    velocity_ = velocity;
    // Box2D wakes the body itself for a non-zero velocity and ignores the call on a static body.
    if (body_) body_->SetLinearVelocity(Rigidbody2DToB2(velocity));
}

float Rigidbody2D::angularVelocity() const {
    if (body_) return body_->GetAngularVelocity() / kRigidbody2DDegToRad;
    return angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!Finite(degreesPerSecond, "angular velocity")) return;
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kRigidbody2DDegToRad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!Finite(scale, "gravity scale")) return;
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // A sleeping body is not integrated, so it would not react to the new gravity until
        // something else woke it.
        body_->SetAwake(true);
    }
}

void Rigidbody2D::SetDrag(float drag) {
    if (!Finite(drag, "drag")) return;
    // Negative damping would speed the body up, so it is stored as 0.
    drag_ = std::max(drag, 0.0f);
    if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!Finite(drag, "angular drag")) return;
    angularDrag_ = std::max(drag, 0.0f);
    if (body_) body_->SetAngularDamping(angularDrag_);
}

float Rigidbody2D::mass() const {
    // Box2D reports a mass of 0 for static and kinematic bodies, so those return the stored mass
    // instead.
    if (body_ && body_->GetType() == b2_dynamicBody) return body_->GetMass();
    return mass_;
}

void Rigidbody2D::SetMass(float mass) {
    if (!Finite(mass, "mass")) return;
    if (mass <= 0.0f) {
        LogError("Physics2D: refused a mass of " + std::to_string(mass) + " for '" + gameObject().GetSceneObjectPath() + "'");
        return;
    }
    mass_ = mass;
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->ApplyMass(*this);
}

void Rigidbody2D::SetUseAutoMass(bool useAutoMass) {
    useAutoMass_ = useAutoMass;
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->ApplyMass(*this);
}

float Rigidbody2D::inertia() const {
    if (body_ && body_->GetType() == b2_dynamicBody) {
        const b2Vec2 centre = body_->GetLocalCenter();
        // GetInertia is taken about the body's origin; subtracting mass times squared distance
        // gives it about the centre of mass. With mass 2, centre (3, 0) and 20 about the origin,
        // the result is 20 - 2 * 9 = 2.
        return body_->GetInertia() - body_->GetMass() * b2Dot(centre, centre);
    }
    return inertia_.value_or(0.0f);
}

void Rigidbody2D::SetInertia(float inertia) {
    if (!Finite(inertia, "inertia")) return;
    // A negative value becomes 0, which still counts as set, unlike the empty optional.
    inertia_ = std::max(inertia, 0.0f);
    if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->ApplyMass(*this);
}

glm::vec2 Rigidbody2D::worldCenterOfMass() const {
    if (body_) return {body_->GetWorldCenter().x, body_->GetWorldCenter().y};
    return position();
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    constraints_ = constraints;
    // Taken anew on every call, so changing any constraint also makes the current position the
    // frozen one.
    frozenPosition_ = position();
    if (body_) {
        body_->SetFixedRotation(freezeRotation());  // resets the mass data
        if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) world->ApplyMass(*this);
    }
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    auto bits = static_cast<uint8_t>(constraints_);
    // Changes the rotation bit alone: 3 becomes 7 when freezing, and 7 goes back to 3.
    bits = freeze ? (bits | 4u) : (bits & ~4u);
    SetConstraints(static_cast<RigidbodyConstraints2D>(bits));
}

void Rigidbody2D::AddForce(const glm::vec2& force, ForceMode2D mode) {
    if (!Finite(force, "force")) return;
    if (mode == ForceMode2D::Force) {
        // Waits in the pending sum even when a body exists, whereas an impulse changes the body's
        // velocity immediately.
        pendingForce_ += force;
    } else if (body_) {
        body_->ApplyLinearImpulseToCenter(Rigidbody2DToB2(force), true);
    } else {
        pendingImpulse_ += force;
    }
}

void Rigidbody2D::AddForceAtPosition(const glm::vec2& force, const glm::vec2& worldPoint, ForceMode2D mode) {
    if (!Finite(force, "force") || !Finite(worldPoint, "force position")) return;
    const glm::vec2 arm = worldPoint - worldCenterOfMass();
    // Cross product about the centre of mass, positive counter-clockwise: arm (2, 0) with force
    // (0, 3) gives 6.
    const float torque = arm.x * force.y - arm.y * force.x;
    if (mode == ForceMode2D::Force) {
        pendingForce_ += force;
        pendingTorque_ += torque;
    } else if (body_) {
        // Box2D works out the turning part from the point itself, so adding `torque` here would
        // count it twice.
        body_->ApplyLinearImpulse(Rigidbody2DToB2(force), Rigidbody2DToB2(worldPoint), true);
    } else {
        pendingImpulse_ += force;
        // Without a body the arm was measured from the object's position, which stands in for the
        // centre of mass.
        pendingAngularImpulse_ += torque;
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!Finite(torque, "torque")) return;
    if (mode == ForceMode2D::Force) {
        pendingTorque_ += torque;
    } else if (body_) {
        body_->ApplyAngularImpulse(torque, true);
    } else {
        pendingAngularImpulse_ += torque;
    }
}

void Rigidbody2D::MovePosition(const glm::vec2& position) {
    if (!Finite(position, "position")) return;
    // Records a target without moving anything yet; a later call replaces it.
    movePosition_ = position;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!Finite(degrees, "rotation")) return;
    moveRotation_ = degrees;
}

bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody2D::Sleep() {
    // Box2D also zeroes the velocities and forces of a body put to sleep, so velocity() then reads
    // 0 while velocity_ keeps its last set value.
    if (body_) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

}  // namespace engine
